#include "velumi_connect_desktop/SystemColorScheme.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in one or two variants, depending on its version.
QVariant unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = unwrap(inner.variant());
    }
    return value;
}

bool paletteIsDark() {
    const auto palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent) {}

void SystemColorScheme::start(QDBusConnection bus) {
    if (!bus.isConnected()) {
        return;
    }
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    auto message =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << appearanceNamespace << colorSchemeKey;
    // A missing portal answers at once; a hanging one must not hold the theme back for long.
    constexpr int timeoutMs = 2000;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError()) {
            apply(reply.value());
        }
    });
}

bool SystemColorScheme::prefersDark() const {
    if (m_portalPreference == Preference::dark) {
        return true;
    }
    if (m_portalPreference == Preference::light) {
        return false;
    }
    return paletteIsDark();
}

void SystemColorScheme::onSettingChanged(const QString& settingNamespace, const QString& key,
                                         const QDBusVariant& value) {
    if (settingNamespace == appearanceNamespace && key == colorSchemeKey) {
        apply(value.variant());
    }
}

void SystemColorScheme::apply(const QVariant& portalValue) {
    bool ok = false;
    const auto value = unwrap(portalValue).toUInt(&ok);
    if (!ok || value > static_cast<uint>(Preference::light)) {
        return;
    }
    const auto before = prefersDark();
    m_portalPreference = static_cast<Preference>(value);
    if (prefersDark() != before) {
        emit changed();
    }
}
