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

inline void click(QQuickWindow* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

} // namespace test
