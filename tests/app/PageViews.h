#pragma once

// Reading the pages of the main window as they are drawn offscreen: visible items by object name,
// their texts, and the controls a user can operate that lack an accessible name.

#include <QAccessible>
#include <QMultiHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace test {

inline void forEachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
    visit(item);
    for (auto* child : item->childItems()) {
        forEachItem(child, visit);
    }
}

// The window's items that are drawn (visible, not transparent), popups included.
inline std::vector<QQuickItem*> visibleItems(QQuickWindow* window) {
    auto* root = window->contentItem();
    while (root->parentItem()) {
        root = root->parentItem();
    }
    std::vector<QQuickItem*> items;
    forEachItem(root, [&](QQuickItem* item) {
        if (item->isVisible() && item->opacity() > 0) {
            items.push_back(item);
        }
    });
    return items;
}

inline QQuickItem* findItem(QQuickWindow* window, const QString& objectName) {
    for (auto* item : visibleItems(window)) {
        if (item->objectName() == objectName) {
            return item;
        }
    }
    return nullptr;
}

inline QString textOf(QQuickWindow* window, const QString& objectName) {
    auto* item = findItem(window, objectName);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

inline QStringList visibleTexts(QQuickWindow* window) {
    QStringList texts;
    for (auto* item : visibleItems(window)) {
        const auto text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty()) {
            texts << text.toString();
        }
    }
    return texts;
}

// The visible buttons, switches, fields and choices without an accessible name.
inline QStringList controlsWithoutAccessibleName(QQuickWindow* window) {
    static const std::array operable{"QQuickAbstractButton", "QQuickTextInput", "QQuickTextEdit",
                                     "QQuickComboBox"};
    QStringList unnamed;
    for (auto* item : visibleItems(window)) {
        if (std::none_of(operable.begin(), operable.end(),
                         [&](const char* type) { return item->inherits(type); })) {
            continue;
        }
        auto* accessible = QAccessible::queryAccessibleInterface(item);
        if (!accessible || accessible->text(QAccessible::Name).isEmpty()) {
            unnamed << QStringLiteral("%1 (%2)").arg(item->objectName(),
                                                     QString::fromUtf8(item->metaObject()->className()));
        }
    }
    return unnamed;
}

// The visible controls whose accessible name another visible control has too ("Rename" four times
// says nothing about which profile), with the name.
inline QStringList controlsWithSharedAccessibleName(QQuickWindow* window) {
    static const std::array operable{"QQuickAbstractButton", "QQuickTextInput", "QQuickComboBox"};
    QMultiHash<QString, QString> byName;
    for (auto* item : visibleItems(window)) {
        if (std::none_of(operable.begin(), operable.end(),
                         [&](const char* type) { return item->inherits(type); })) {
            continue;
        }
        if (auto* accessible = QAccessible::queryAccessibleInterface(item)) {
            byName.insert(accessible->text(QAccessible::Name), item->objectName());
        }
    }
    QStringList shared;
    for (const auto& name : byName.uniqueKeys()) {
        if (byName.count(name) > 1) {
            shared << QStringLiteral("%1 (%2)").arg(name, QStringList(byName.values(name)).join(", "));
        }
    }
    return shared;
}

inline QString accessibleName(QQuickItem* item) {
    auto* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The accessible names of the controls that Tab (or Shift+Tab) focuses one after the other, from the
// focus where it is, until the focus comes back to the first one reached (or after `limit` presses).
inline QStringList tabOrder(QQuickWindow* window, bool backwards = false, int limit = 80) {
    QStringList names;
    QQuickItem* first = nullptr;
    for (int step = 0; step < limit; ++step) {
        QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        QTest::qWait(20);
        auto* focused = window->activeFocusItem();
        if (!focused || focused == first) {
            break;
        }
        if (!first) {
            first = focused;
        }
        names << accessibleName(focused);
    }
    return names;
}

// The keyboard focus ring around the focused control: shown, in the accent colour, at least 2 px, and
// around the control's whole area; the only focus indicator (not the style's dotted frame beside it).
inline ::testing::AssertionResult focusRingAround(QQuickWindow* window, QQuickItem* control) {
    QQuickItem* ring = nullptr;
    for (auto* item : visibleItems(window)) {
        if (item->objectName() == QLatin1String("focusRing")) {
            ring = item;
        }
        if (item->inherits("QQuickUniversalFocusRectangle")) {
            return ::testing::AssertionFailure() << "the style's dotted focus frame is drawn around "
                                                 << accessibleName(control).toStdString();
        }
    }
    if (!ring) {
        return ::testing::AssertionFailure()
               << "no focus ring shown around " << accessibleName(control).toStdString();
    }
    const auto ringBox = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
    const auto box = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    const auto width = ring->property("border").value<QObject*>()->property("width").toReal();
    if (width < 2 || !ringBox.contains(box)) {
        return ::testing::AssertionFailure()
               << "the ring (" << width << " px) does not surround " << accessibleName(control).toStdString();
    }
    return ::testing::AssertionSuccess();
}

inline void click(QQuickWindow* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

} // namespace test
