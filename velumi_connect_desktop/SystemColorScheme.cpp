/*
 * Answers whether the desktop prefers dark colours, from the settings portal where it states a
 * preference and from the Qt palette otherwise. The palette gives a first answer at construction;
 * start() then subscribes to portal changes and asks for the current value without blocking.
 * Portal values pass through apply(), and both they and palette changes end in update(), which
 * alone emits changed(). settled() tells listeners that the first enquiry is over, whatever its
 * result.
 */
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
    // Peels one layer per round and stops at a plain value: a number inside two variants takes two
    // rounds. The limit keeps odd nesting from going on for long.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

// Compares background with text instead of using a fixed threshold: lightness 40 under 230 is
// dark, and equal values count as light.
bool paletteIsDark() {
    const auto palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent)
    , m_prefersDark(paletteIsDark()) {
    // A desktop without the portal may still switch the palette (its platform theme) at run time.
    QCoreApplication::instance()->installEventFilter(this);
}

void SystemColorScheme::start(QDBusConnection bus) {
    if (!bus.isConnected()) {
        settle();
        return;
    }
    // Subscribed before the value is read, so that a change in between is not missed. The slot is
    // matched by its text signature, which must stay in step with onSettingChanged.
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
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error or timeout keeps the present answer. The value is applied before settle(), so
        // listeners to settled() already see it.
        if (!reply.isError()) {
            apply(reply.argumentAt(0));
        }
        settle();
    });
}

void SystemColorScheme::settle() {
    if (!m_settled) {
        m_settled = true;
        emit settled();
    }
}

bool SystemColorScheme::prefersDark() const {
    return m_prefersDark;
}

bool SystemColorScheme::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        // The event arrives before the new palette is in place: look once it is.
        QMetaObject::invokeMethod(this, &SystemColorScheme::update, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SystemColorScheme::onSettingChanged(const QString& settingNamespace, const QString& key,
                                         const QDBusVariant& value) {
    // The signal reports changes of other settings too.
    if (settingNamespace == appearanceNamespace && key == colorSchemeKey) {
        apply(value.variant());
    }
}

void SystemColorScheme::apply(const QVariant& portalValue) {
    bool ok = false;
    const auto value = unwrap(portalValue).toUInt(&ok);
    // A value that is no number, or lies above the known range, leaves the last preference in
    // force.
    if (ok && value <= static_cast<uint>(Preference::light)) {
        m_portalPreference = static_cast<Preference>(value);
        update();
    }
}

// An explicit portal preference wins over the palette: with light set, a switch to a dark palette
// changes nothing. changed() is emitted only when the answer flips.
void SystemColorScheme::update() {
    const bool dark = m_portalPreference == Preference::dark ||
                      (m_portalPreference != Preference::light && paletteIsDark());
    if (dark != m_prefersDark) {
        m_prefersDark = dark;
        emit changed();
    }
}
