#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <optional>

// Whether the desktop prefers a dark theme, read from the XDG desktop portal's "color-scheme" setting
// (namespace "org.freedesktop.appearance") and followed while the program runs. Where there is no
// portal, or it states no preference, the brightness of the application palette decides.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    // The portal's values of "color-scheme".
    enum class Preference : uint { noPreference = 0, dark = 1, light = 2 };

    explicit SystemColorScheme(QObject* parent = nullptr);

    // Asks the portal on the given bus without waiting for its answer and follows its changes.
    void start(QDBusConnection bus = QDBusConnection::sessionBus());

    bool prefersDark() const;
    // True once the portal has answered the first question (or cannot be asked).
    bool isSettled() const { return m_settled; }

signals:
    void changed();
    void settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void apply(const QVariant& portalValue);
    // Emits changed() when the answer differs from the last one given.
    void update();
    void settle();

    std::optional<Preference> m_portalPreference;
    bool m_prefersDark = false;
    bool m_settled = false;
};
