#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One open modal dialog: its texts and buttons, drawn by the view (DialogHost.qml) and answered once,
// by a button or by dismissing it.
class DialogRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialogs opens dialogs")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QStringList buttons READ buttons CONSTANT)
    Q_PROPERTY(int emphasizedButton READ emphasizedButton CONSTANT)

public:
    // The answer of a dialog closed without any of its buttons (Escape, click outside).
    static constexpr int dismissed = -1;

    struct Content {
        QString title;
        QString body;
        QStringList buttons;  // left to right
        int emphasizedButton; // the accent-filled one
    };

    explicit DialogRequest(Content content, QObject* parent = nullptr);

    const QString& title() const { return m_content.title; }
    const QString& body() const { return m_content.body; }
    const QStringList& buttons() const { return m_content.buttons; }
    int emphasizedButton() const { return m_content.emphasizedButton; }

    // Closes the dialog with the index of the pressed button, or with dismissed. Later answers are
    // ignored.
    Q_INVOKABLE void answer(int button);
    // Presses the button with this text (for tests and the accessibility layer); false when there is none.
    bool press(const QString& buttonText);

signals:
    void answered(int button);

private:
    const Content m_content;
    bool m_answered = false;
};
