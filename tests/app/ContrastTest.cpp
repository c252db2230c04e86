// The contrast of what every screen draws, measured on the rendered window offscreen, in the light and
// the dark theme and in English and German: each text against what lies behind it (at least 4.5:1) and
// each icon, progress indicator and control boundary against its background (at least 3:1). A text's pixels
// are found by drawing the window twice, once with the text and once with the text made transparent: the
// pixel the text changes most is the core of a glyph, and the ratio is taken between that pixel in the
// two pictures. A control's boundary is found the same way, with its frame (or fill) taken away: at
// the middle of each of its four sides, the pixel near the edge that differs most from what lies
// behind; the weakest side counts. A failure names the screen, the element and the ratio.

#include "PageViews.h"
#include "ScreenTour.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/subpages/AccountPage.h"
#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using namespace test;

namespace {

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The relative luminance of a colour, as WCAG defines it.
double luminance(QRgb colour) {
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrastRatio(QRgb a, QRgb b) {
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

struct Measurement {
    QString kind; // "text", "icon", "indicator", "boundary" or "focus ring"
    QString screen;
    QString element;
    double ratio;
    double required;
};

// The window as it looks now: drawn afresh (a grab alone may give the last frame drawn).
QImage drawn(QQuickWindow* window) {
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    waitUntil([&] { return swapped; }, std::chrono::milliseconds(500));
    QObject::disconnect(connection);
    return window->grabWindow().convertToFormat(QImage::Format_RGB32);
}

// The ratio between the pixel an item changes most and the same pixel without it, or nothing when the
// item changes no pixel (clipped away, or covered). `hide` and `show` take the item out of the picture
// and put it back.
std::optional<double> measure(QQuickWindow* window, QQuickItem* item, const std::function<void()>& hide,
                              const std::function<void()>& show) {
    const QImage with = drawn(window);
    hide();
    const QImage without = drawn(window);
    show();
    const qreal scale = with.devicePixelRatio();
    const auto box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale)
                             .toAlignedRect()
                             .intersected(with.rect());
    double most = 0;
    std::optional<double> ratio;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const double change = std::abs(luminance(a[x]) - luminance(b[x]));
            if (change > most) {
                most = change;
                ratio = contrastRatio(a[x], b[x]);
            }
        }
    }
    return ratio;
}

// The contrast of an item's edge against what lies behind it: at the middle of each side, the most
// distinct of the outermost pixels (a frame of up to 3 px, or the edge of a fill) against the same
// pixels without the item; the weakest of the four sides. Nothing when the item draws nothing (a flat
// button's empty background).
std::optional<double> measureEdge(QQuickWindow* window, QQuickItem* item) {
    const auto opacity = item->opacity();
    const QImage with = drawn(window);
    item->setOpacity(0);
    const QImage without = drawn(window);
    item->setOpacity(opacity);
    const qreal scale = with.devicePixelRatio();
    const auto box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale)
                             .toAlignedRect()
                             .intersected(with.rect());
    if (pixels.width() < 2 || pixels.height() < 2) {
        return std::nullopt;
    }
    bool drawsSomething = false;
    for (int y = pixels.top(); y <= pixels.bottom() && !drawsSomething; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (a[x] != b[x]) {
                drawsSomething = true;
                break;
            }
        }
    }
    if (!drawsSomething) {
        return std::nullopt;
    }
    const int depth = std::max(3, static_cast<int>(std::ceil(3 * scale)));
    const QPoint middle = pixels.center();
    const std::array<std::pair<QPoint, QPoint>, 4> sides{{{{pixels.left(), middle.y()}, {1, 0}},
                                                          {{pixels.right(), middle.y()}, {-1, 0}},
                                                          {{middle.x(), pixels.top()}, {0, 1}},
                                                          {{middle.x(), pixels.bottom()}, {0, -1}}}};
    double weakest = 21;
    for (const auto& [start, inward] : sides) {
        double side = 1;
        for (int step = 0; step < depth; ++step) {
            const QPoint at = start + inward * step;
            if (!pixels.contains(at)) {
                break;
            }
            side = std::max(side, contrastRatio(with.pixel(at), without.pixel(at)));
        }
        weakest = std::min(weakest, side);
    }
    return weakest;
}

QString describe(QQuickItem* item, const QString& text) {
    QString name = item->objectName();
    for (auto* up = item->parentItem(); name.isEmpty() && up; up = up->parentItem()) {
        name = up->objectName();
    }
    return QStringLiteral("%1 \"%2\"")
        .arg(name.isEmpty() ? QString::fromUtf8(item->metaObject()->className()) : name, text.left(40));
}

// What shows where a control is: a switch's track, else its background (frame or fill). Left out are
// disabled controls (inactive controls are exempt from contrast requirements), flat buttons (no
// boundary: their text or icon shows them, and their background is the highlight while hovered or
// pressed) and the navigation pane's items (their background is the hover and selection highlight; the
// selected item is marked by its accent bar, which is measured as a boundary of its own).
QQuickItem* boundaryOf(QQuickItem* item) {
    if (item->objectName() == QLatin1String("selectionIndicator")) {
        return item;
    }
    const bool control = item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField") ||
                         item->inherits("QQuickComboBox");
    if (!control || !item->isEnabled() || item->property("flat").toBool() ||
        item->objectName().startsWith(QLatin1String("paneItem"))) {
        return nullptr;
    }
    auto* boundary =
        item->property(item->inherits("QQuickSwitch") ? "indicator" : "background").value<QQuickItem*>();
    return boundary && boundary->isVisible() && boundary->opacity() > 0 ? boundary : nullptr;
}

QString controlName(QQuickItem* item) {
    const auto name = accessibleName(item);
    return name.isEmpty() ? item->property("text").toString() : name;
}

// Every text, icon and control boundary the window shows now; with `popupsOnly`, those of the open
// popups (a modal dialog dims the window behind it, which then takes no input).
std::vector<Measurement> measureScreen(QQuickWindow* window, const QString& screen, bool popupsOnly) {
    std::vector<Measurement> found;
    const auto items = visibleItems(window);
    // A modal popup (a dialog, the navigation overlay) lies over controls that it covers in part.
    const bool modalOpen = std::any_of(items.begin(), items.end(), [](QQuickItem* item) {
        return item->inherits("QQuickPopupItem") && item->parent() &&
               item->parent()->property("modal").toBool();
    });
    for (auto* item : items) {
        if (popupsOnly && !inPopup(item)) {
            continue;
        }
        const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
                          item->inherits("QQuickTextEdit");
        const bool icon = item->inherits("QQuickIconImage");
        // A progress bar's or a spinner's moving dots: graphical objects, 3:1 as an icon. Between two
        // of their cycles they may draw nothing for a moment.
        if (item->inherits("QQuickProgressBar") || item->inherits("QQuickBusyIndicator")) {
            const auto opacity = item->opacity();
            std::optional<double> ratio;
            for (int attempt = 0; attempt < 10 && !ratio; ++attempt) {
                ratio = measure(
                    window, item, [&] { item->setOpacity(0); }, [&] { item->setOpacity(opacity); });
            }
            if (ratio) {
                found.push_back({"indicator", screen, describe(item, accessibleName(item)), *ratio, 3.0});
            }
            continue;
        }
        if (auto* boundary = modalOpen && !inPopup(item) ? nullptr : boundaryOf(item)) {
            if (const auto ratio = measureEdge(window, boundary)) {
                found.push_back(
                    {"boundary", screen, describe(item, controlName(item)) + " boundary", *ratio, 3.0});
            }
        }
        if (!text && !icon) {
            continue;
        }
        const auto shown = item->property(text ? "text" : "source").toString();
        if (shown.trimmed().isEmpty() || item->width() <= 0 || item->height() <= 0) {
            continue;
        }
        std::optional<double> ratio;
        if (text) {
            const auto colour = item->property("color");
            ratio = measure(
                window, item, [&] { item->setProperty("color", QColor(Qt::transparent)); },
                [&] { item->setProperty("color", colour); });
        } else {
            const auto opacity = item->opacity();
            ratio = measure(
                window, item, [&] { item->setOpacity(0); }, [&] { item->setOpacity(opacity); });
        }
        if (ratio) {
            found.push_back(
                {text ? "text" : "icon", screen, describe(item, shown), *ratio, text ? 4.5 : 3.0});
        }
    }
    return found;
}

using Look = std::tuple<QString, QString>; // theme, language

class ContrastTest : public ScreenTourTest, public ::testing::WithParamInterface<Look> {
protected:
    QString theme() const { return std::get<0>(GetParam()); }
    QString language() const { return std::get<1>(GetParam()); }

    void record(const QString& screen, bool popupsOnly = false) {
        QTest::qWait(300); // fades and the first frames of animations
        for (auto& measurement : measureScreen(window, screen, popupsOnly)) {
            measurements.push_back(std::move(measurement));
        }
    }

    void answerNewest(int button) {
        auto* dialog = waitForDialog(dialogs());
        ASSERT_NE(dialog, nullptr);
        dialog->answer(button);
        waitUntil([&] { return dialogs().openDialogs().isEmpty(); });
    }

    std::vector<Measurement> measurements;
};

} // namespace

TEST_P(ContrastTest, EveryTextIconAndControlOfEveryScreen) {
    // The login screen first, without a stored session.
    showLoginScreen(language(), theme() == "dark" ? AppTheme::ThemeMode::dark : AppTheme::ThemeMode::light,
                    QSize(1024, 1000));
    if (HasFatalFailure()) {
        return;
    }
    record("login screen");

    // Signed in, with this device's profile and two others: the home page with the card and the tiles,
    // one of them open.
    showHomePage({QStringLiteral("Android phone"), QStringLiteral("Büro")});
    if (HasFatalFailure()) {
        return;
    }
    record("home page");

    // The card's name while it is being renamed: the field in its place.
    auto* home = qobject_cast<HomePage*>(main->page());
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->card(), nullptr);
    home->card()->pressRename();
    // (Focused, as when the user renames: the style's focused look is the one that failed in the dark.)
    ASSERT_TRUE(waitUntil([&] {
        auto* nameBox = findItem(window, "nameBox");
        return nameBox && nameBox->hasActiveFocus();
    }));
    record("home page, renaming");
    home->card()->cancelRename();

    // The keyboard focus ring on a tile's expander against the tile: at least 3:1.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // (The expander took the focus from the click above, which shows no ring: Tab on from there.)
    const auto onExpander = [&] {
        const auto name = accessibleName(window->activeFocusItem());
        return name.startsWith("More info about ") || name.startsWith("Mehr Informationen zu ");
    };
    for (int step = 0; step == 0 || (step < 40 && !onExpander()); ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::qWait(20);
    }
    QTest::qWait(100);
    QQuickItem* ring = nullptr;
    for (auto* item : visibleItems(window)) {
        if (item->objectName() == QLatin1String("focusRing")) {
            ring = item;
        }
    }
    ASSERT_NE(ring, nullptr) << "no focus ring on "
                             << accessibleName(window->activeFocusItem()).toStdString();
    const auto ringRatio = measure(
        window, ring, [&] { ring->setOpacity(0); }, [&] { ring->setOpacity(1); });
    ASSERT_TRUE(ringRatio.has_value());
    measurements.push_back({"focus ring", "home page", "focus ring", *ringRatio, 3.0});

    app->windowManager()->close();
    record("close question", true);
    answerNewest(1);

    main->setSelectedIndex(MainPage::accountIndex);
    auto* account = qobject_cast<AccountPage*>(main->page());
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            return account->body() == AccountPage::Body::Data &&
                   account->logoStatus() != AccountPage::LogoStatus::Loading;
        },
        std::chrono::seconds(20)));
    record("account page");

    // Settings, with the proxy on and a field's error shown.
    main->setSelectedIndex(MainPage::settingsIndex);
    auto* settings = qobject_cast<SettingsPage*>(main->page());
    ASSERT_NE(settings, nullptr);
    settings->switchProxy(true);
    ASSERT_TRUE(waitUntil([&] { return settings->isProxyOn(); }));
    ASSERT_TRUE(waitUntil([&] { return !settings->portMessage().isEmpty(); }));
    record("settings page");
    settings->switchProxy(false);
    ASSERT_TRUE(waitUntil([&] { return !settings->isProxyOn(); }));

    // This device's profile begins after the computer's clock: "Not valid yet" and the clock's warning.
    auto scenario = dev->scenario();
    scenario.profileStartDays = 2;
    dev->setScenario(scenario);
    requestDeviceProfile(QStringLiteral("Laptop"));
    dev->resetScenario();
    main->setSelectedIndex(MainPage::homeIndex);
    home = qobject_cast<HomePage*>(main->page());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return findItem(window, "clockMessage") != nullptr; }, std::chrono::seconds(20)));
    ASSERT_TRUE(home->card()->clockBehind());
    record("home page, clock behind the certificate");
    ASSERT_TRUE(std::any_of(measurements.begin(), measurements.end(), [](const auto& measurement) {
        return measurement.element.startsWith(QLatin1String("clockMessage"));
    })) << "the clock's warning was not measured";

    // Home without a profile on this device: the red badge.
    runTask(SecretStore::remove(SecretStoreKeys::userProfile));
    home->refresh();
    ASSERT_TRUE(
        waitUntil([&] { return findItem(window, "installButton") != nullptr; }, std::chrono::seconds(20)));
    record("home page without a profile");

    // An installation under way (its answer held back): the progress bar and its step.
    dev->forceNext(devservice::ForcedAnswer{.path = "/api/profile/*",
                                            .method = "POST",
                                            .kind = devservice::ForcedAnswer::Kind::delay,
                                            .delay = std::chrono::seconds(3)});
    home->card()->pressInstallNewProfile();
    auto* question = waitForDialog(dialogs());
    ASSERT_NE(question, nullptr);
    // The question's first button goes on ("Confirm", "Bestätigen"), the second cancels.
    ASSERT_EQ(question->buttons().size(), 2);
    question->answer(0);
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "busyProgress") != nullptr; }));
    record("home page, installing");
    ASSERT_TRUE(std::any_of(measurements.begin(), measurements.end(), [](const auto& measurement) {
        return measurement.kind == QLatin1String("indicator") &&
               measurement.element.startsWith(QLatin1String("busyProgress"));
    })) << "the progress bar was not measured";
    answerNewest(0); // the outcome (no NetworkManager here)

    // A narrow window with the navigation overlay open.
    window->resize(620, 1000);
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "paneMenuButton") != nullptr; }));
    click(window, findItem(window, "paneMenuButton"));
    record("navigation overlay");

    ASSERT_FALSE(measurements.empty());
    std::sort(measurements.begin(), measurements.end(),
              [](const auto& a, const auto& b) { return a.ratio < b.ratio; });
    for (const QString kind : {"text", "icon", "indicator", "boundary", "focus ring"}) {
        const auto lowest = std::find_if(measurements.begin(), measurements.end(),
                                         [&](const auto& measurement) { return measurement.kind == kind; });
        ASSERT_NE(lowest, measurements.end()) << "no " << kind.toStdString() << " measured";
        std::printf("lowest %s contrast (%s, %s): %s, %s: %.2f:1\n", qPrintable(kind), qPrintable(theme()),
                    qPrintable(language()), qPrintable(lowest->screen), qPrintable(lowest->element),
                    lowest->ratio);
    }
    for (const auto& measurement : measurements) {
        EXPECT_GE(measurement.ratio, measurement.required)
            << measurement.screen.toStdString() << ", " << measurement.element.toStdString() << ": "
            << measurement.ratio << ":1";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThemesAndLanguages, ContrastTest,
    ::testing::Combine(::testing::Values(QStringLiteral("light"), QStringLiteral("dark")),
                       ::testing::Values(QStringLiteral("en"), QStringLiteral("de"))),
    [](const auto& info) { return (std::get<0>(info.param) + "_" + std::get<1>(info.param)).toStdString(); });
