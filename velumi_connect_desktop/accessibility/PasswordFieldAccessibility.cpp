#include "velumi_connect_desktop/accessibility/PasswordFieldAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// A property of the field's Accessible attached object (Accessible.name, Accessible.description): the
// attached object is a child of the item.
QString attachedText(QQuickItem* item, const char* name) {
    for (const QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
            return child->property(name).toString();
        }
    }
    return {};
}

// The accessible object of a field that hides its text. It has no text interface and no value.
class PasswordFieldAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit PasswordFieldAccessible(QQuickItem* item)
        : QAccessibleObject(item) {}

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    bool isValid() const override { return QAccessibleObject::isValid() && item(); }
    QWindow* window() const override { return item() ? item()->window() : nullptr; }

    QRect rect() const override {
        QQuickItem* const field = item();
        if (!field || !field->window()) {
            return {};
        }
        const QRectF scene = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        const QPoint topLeft = field->window()->mapToGlobal(scene.topLeft().toPoint());
        return {topLeft, scene.size().toSize()};
    }

    // The nearest ancestor whose accessible object counts this one among its children, else the window.
    QAccessibleInterface* parent() const override {
        QQuickItem* const field = item();
        if (!field) {
            return nullptr;
        }
        for (QQuickItem* ancestor = field->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(ancestor);
            if (candidate && candidate->indexOfChild(this) >= 0) {
                return candidate;
            }
        }
        return field->window() ? QAccessible::queryAccessibleInterface(field->window()) : nullptr;
    }

    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (!item()) {
            return {};
        }
        switch (type) {
        case QAccessible::Name: {
            // Qt Quick 6.4 clears Accessible.name of a field that hides its text: the field's own
            // "accessibleLabel" property carries it then.
            const QString name = attachedText(item(), "name");
            return name.isEmpty() ? item()->property("accessibleLabel").toString() : name;
        }
        case QAccessible::Description:
            return attachedText(item(), "description");
        default:
            return {}; // never the value
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override {
        QAccessible::State state;
        QQuickItem* const field = item();
        if (!field) {
            state.invalid = true;
            return state;
        }
        state.passwordEdit = true;
        state.editable = true;
        state.focusable = true;
        state.focused = field->hasActiveFocus();
        state.disabled = !field->isEnabled();
        state.invisible = !field->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& name) override {
        if (name == setFocusAction() && item() && item()->isEnabled()) {
            item()->forceActiveFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Asked first with the object's own class name, before Qt Quick's factory gets it as a QQuickItem.
QAccessibleInterface* passwordFieldFactory(const QString&, QObject* object) {
    if (auto* item = qobject_cast<QQuickItem*>(object);
        item && PasswordFieldAccessibility::hidesText(object)) {
        return new PasswordFieldAccessible(item);
    }
    return nullptr;
}

// Events that would carry a hidden field's text, its length or the caret's place in it.
bool revealsContent(const QAccessibleEvent* event) {
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::ValueChanged:
        return PasswordFieldAccessibility::hidesText(event->object());
    default:
        return false;
    }
}

QAccessible::UpdateHandler previousHandler = nullptr;

void keepFactoryFirst();

void filterUpdate(QAccessibleEvent* event) {
    keepFactoryFirst();
    if (PasswordFieldAccessibility::hidesText(event->object())) {
        // An accessible object that Qt Quick made for the field before this factory was asked: drop
        // it, so that the next query makes ours.
        QAccessibleInterface* current = event->accessibleInterface();
        if (current && !dynamic_cast<PasswordFieldAccessible*>(current)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        }
    }
    if (revealsContent(event)) {
        return;
    }
    // Hand the event on the way Qt would without this filter.
    QAccessible::installUpdateHandler(previousHandler);
    QAccessible::updateAccessibility(event);
    previousHandler = QAccessible::installUpdateHandler(&filterUpdate);
}

// Factories installed later are asked first, and Qt Quick installs its own (which takes every item)
// when its first window is made: ours moves back to the end before every accessibility event.
void keepFactoryFirst() {
    QAccessible::removeFactory(&passwordFieldFactory);
    QAccessible::installFactory(&passwordFieldFactory);
}

} // namespace

void PasswordFieldAccessibility::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&passwordFieldFactory);
        previousHandler = QAccessible::installUpdateHandler(&filterUpdate);
        return true;
    }();
    (void)installed;
}

bool PasswordFieldAccessibility::hidesText(const QObject* object) {
    if (!object || !object->inherits("QQuickTextInput")) {
        return false;
    }
    // TextInput.EchoMode: Normal 0, NoEcho 1, Password 2, PasswordEchoOnEdit 3
    bool known = false;
    const int echoMode = object->property("echoMode").toInt(&known);
    return !known || echoMode != 0;
}

namespace {

void installAtStart() {
    PasswordFieldAccessibility::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAtStart)
