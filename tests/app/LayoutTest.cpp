// The screens laid out at the window's minimum size and below it (a tiling window manager or none may
// give less than the minimum the window asks for), in English and German, drawn offscreen; the ctest
// entry runs again with QT_SCALE_FACTOR=2. On every screen no two texts overlap, no text is cut at the
// window's edges or by its own width, and at the minimum no text is elided: what does not fit scrolls.

#include "PageViews.h"
#include "ScreenTour.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/subpages/AccountPage.h"
#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace test;

namespace {

// The part of an item that is drawn: its area cut by every clipping item above it and the window.
QRectF shownArea(QQuickWindow* window, QQuickItem* item) {
    auto area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (auto* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip()) {
            area = area.intersected(up->mapRectToScene(QRectF(0, 0, up->width(), up->height())));
        }
    }
    return area.intersected(QRectF(0, 0, window->width(), window->height()));
}

struct Text {
    QQuickItem* item;
    QString text;
    QRectF box;   // the text's own box
    QRectF shown; // the drawn part of it
};

// What the screen's visible texts occupy; with `popupsOnly`, those of the open popups.
std::vector<Text> visibleTexts(QQuickWindow* window, bool popupsOnly) {
    std::vector<Text> texts;
    for (auto* item : visibleItems(window)) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput") &&
            !item->inherits("QQuickTextEdit")) {
            continue;
        }
        const auto text = item->property("text").toString();
        if (text.trimmed().isEmpty() || (popupsOnly && !inPopup(item))) {
            continue;
        }
        // The box the glyphs take, not the (often wider) item.
        const qreal width = std::min<qreal>(item->width(), item->property("contentWidth").toReal());
        const qreal height = std::min<qreal>(item->height(), item->property("contentHeight").toReal());
        qreal x = 0;
        if (item->property("horizontalAlignment").toInt() & Qt::AlignHCenter) {
            x = (item->width() - width) / 2;
        } else if (item->property("horizontalAlignment").toInt() & Qt::AlignRight) {
            x = item->width() - width;
        }
        const qreal y = item->property("verticalAlignment").toInt() & Qt::AlignVCenter
                            ? (item->height() - height) / 2
                            : 0;
        const auto box = item->mapRectToScene(QRectF(x, y, width, height));
        const auto shown = shownArea(window, item).intersected(box);
        if (shown.isEmpty()) {
            continue; // scrolled out of view
        }
        texts.push_back({item, text, box, shown});
    }
    return texts;
}

QString nameOf(const Text& text) {
    QString name = text.item->objectName();
    for (auto* up = text.item->parentItem(); name.isEmpty() && up; up = up->parentItem()) {
        name = up->objectName();
    }
    return QStringLiteral("%1 \"%2\"").arg(name, text.text.left(30));
}

using Layout = std::tuple<QString, QSize>; // language, window size

class LayoutTest : public ScreenTourTest, public ::testing::WithParamInterface<Layout> {
protected:
    QString language() const { return std::get<0>(GetParam()); }
    QSize size() const { return std::get<1>(GetParam()); }
    bool atMinimum() const { return size() == QSize(600, 600); }

    void check(const QString& screen, bool popupsOnly = false) {
        QTest::qWait(300);
        const auto texts = visibleTexts(window, popupsOnly);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& text = texts[i];
            // Cut: part of the glyphs' box lies outside what is drawn, across the line (a scrolled page
            // cuts texts at its top and bottom edge, which is scrolling, not cutting).
            EXPECT_GE(text.shown.width() + 1, text.box.width())
                << screen.toStdString() << ": " << nameOf(text).toStdString() << " is cut at the side";
            if (atMinimum() && text.item->property("truncated").toBool()) {
                ADD_FAILURE() << screen.toStdString() << ": " << nameOf(text).toStdString()
                              << " is elided at the window's minimum size";
            }
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const auto overlap = text.shown.intersected(texts[j].shown);
                EXPECT_TRUE(overlap.width() < 1 || overlap.height() < 1)
                    << screen.toStdString() << ": " << nameOf(text).toStdString() << " overlaps "
                    << nameOf(texts[j]).toStdString();
            }
        }
    }
};

} // namespace

TEST_P(LayoutTest, NoTextOverlapsOrIsCut) {
    showLoginScreen(language(), AppTheme::ThemeMode::light, size());
    if (HasFatalFailure()) {
        return;
    }
    check("login screen");

    showHomePage({QStringLiteral("Android phone")});
    if (HasFatalFailure()) {
        return;
    }
    check("home page");

    app->windowManager()->close();
    ASSERT_NE(waitForDialog(dialogs()), nullptr);
    check("close question", true);
    dialogs().top()->answer(1);
    ASSERT_TRUE(waitUntil([&] { return dialogs().openDialogs().isEmpty(); }));

    main->setSelectedIndex(MainPage::accountIndex);
    auto* account = qobject_cast<AccountPage*>(main->page());
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return account->body() == AccountPage::Body::Data; }, std::chrono::seconds(20)));
    check("account page");

    main->setSelectedIndex(MainPage::settingsIndex);
    auto* settings = qobject_cast<SettingsPage*>(main->page());
    ASSERT_NE(settings, nullptr);
    settings->switchProxy(true);
    ASSERT_TRUE(waitUntil([&] { return !settings->portMessage().isEmpty(); }));
    check("settings page");
    settings->switchProxy(false);
    ASSERT_TRUE(waitUntil([&] { return !settings->isProxyOn(); }));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, LayoutTest,
                         ::testing::Combine(::testing::Values(QStringLiteral("en"), QStringLiteral("de")),
                                            ::testing::Values(QSize(600, 600), QSize(400, 300))),
                         [](const auto& info) {
                             const auto size = std::get<1>(info.param);
                             return QStringLiteral("%1_%2x%3")
                                 .arg(std::get<0>(info.param))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString();
                         });
