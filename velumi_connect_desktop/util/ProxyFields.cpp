/*
 * Checks the proxy fields of the settings page and words the errors. validateProxyFields() gives
 * each field at most one error, leaving the address to proxyAddressError(), which goes from
 * recognisable mistakes to the general forms: bracketed IPv6, dotted IPv4, then host name. The
 * errors are plain values, and proxyFieldMessage() translates them only when asked, so the text
 * can follow a change of language.
 */
#include "velumi_connect_desktop/util/ProxyFields.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

bool isAsciiDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// Four decimal numbers of 0 to 255 joined by dots.
bool isDottedIpv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3 || !isAsciiDigits(part) || part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

bool isIpv6(const QString& text) {
    QHostAddress address;
    // setAddress() accepts IPv4 text as well, hence the look at the protocol.
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// A DNS host name in its ASCII form: labels of 1 to 63 letters, digits and hyphens, neither starting nor
// ending with a hyphen, at most 253 characters in all. The last label is not all digits (that would
// be a mistyped IPv4 address).
bool isHostName(const QString& ascii) {
    // One character, up to 61 in the middle and one at the end make the 63; the optional group
    // lets a single character pass.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (ascii.isEmpty() || ascii.size() > 253) {
        return false;
    }
    const QStringList labels = ascii.split(QLatin1Char('.'));
    for (const QString& part : labels) {
        if (!label.match(part).hasMatch()) {
            return false;
        }
    }
    // split() returns at least one part, so there is always a last label.
    return !isAsciiDigits(labels.constLast());
}

} // namespace

// The order of the checks decides which message the user sees, so the specific mistakes come
// before the general ones.
ProxyFieldError proxyAddressError(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    static const QRegularExpression trailingPort(QStringLiteral(":[0-9]*$"));
    // Trimmed only for this test: " proxy" is not empty, but its blank makes it invalid below.
    if (address.trimmed().isEmpty()) {
        return ProxyFieldError::addressRequired;
    }
    if (scheme.match(address).hasMatch()) {
        return ProxyFieldError::addressScheme;
    }
    if (blank.match(address).hasMatch() || address.contains(QLatin1Char('/')) ||
        address.contains(QLatin1Char('?')) || address.contains(QLatin1Char('#'))) {
        return ProxyFieldError::addressInvalid;
    }
    // Must come before the colon tests, or "user@host:8080" would be reported as naming a port.
    if (address.contains(QLatin1Char('@'))) {
        return ProxyFieldError::addressUserInfo;
    }
    if (address.startsWith(QLatin1Char('['))) {
        const qsizetype close = address.indexOf(QLatin1Char(']'));
        // In "[::1]:8080" the bracket closes at index 4 and ":8080" follows, so the port is named
        // as the mistake. The pattern is not anchored at its start, so the colon right after the
        // bracket is tested as well; "[::1]x:80" is invalid.
        if (close > 0 && close < address.size() - 1 &&
            trailingPort.match(address.mid(close + 1)).hasMatch() &&
            address.at(close + 1) == QLatin1Char(':')) {
            return ProxyFieldError::addressPort;
        }
        const bool bracketed = close == address.size() - 1 && isIpv6(address.mid(1, close - 1));
        return bracketed ? ProxyFieldError::none : ProxyFieldError::addressInvalid;
    }
    // Without brackets a colon is an error in either case. "host:" counts as naming a port too,
    // since the pattern allows no digits after the colon.
    if (address.contains(QLatin1Char(':'))) {
        // "host:8080" names a port; "::1" is an IPv6 address that needs its brackets.
        return !isIpv6(address) && trailingPort.match(address).hasMatch() &&
                       address.count(QLatin1Char(':')) == 1
                   ? ProxyFieldError::addressPort
                   : ProxyFieldError::addressInvalid;
    }
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    // Text of digits and dots is settled here as IPv4, so "10.0.0" is not tried as a host name.
    if (digitsAndDots.match(address).hasMatch()) {
        return isDottedIpv4(address) ? ProxyFieldError::none : ProxyFieldError::addressInvalid;
    }
    // An international name is checked in its ASCII form. toAce() gives an empty result for a name
    // it cannot convert, which isHostName() refuses.
    const QString ascii = QString::fromLatin1(QUrl::toAce(address, QUrl::IgnoreIDNWhitelist));
    return isHostName(ascii) ? ProxyFieldError::none : ProxyFieldError::addressInvalid;
}

ProxyFieldErrors validateProxyFields(bool proxyOn, const QString& address, const QString& port,
                                     const QString& username, const QString& password) {
    ProxyFieldErrors errors;
    if (!proxyOn) {
        return errors;
    }
    errors.address = proxyAddressError(address);
    if (port.isEmpty()) {
        errors.port = ProxyFieldError::portRequired;
    } else {
        // Only digits 0 to 9, naming a TCP port: 1 to 65535 (a longer number does not convert).
        bool number = false;
        const int value = port.toInt(&number);
        // The digit test is needed beside the conversion, because toInt() also accepts "+80". "0"
        // and "65536" convert but lie outside the range.
        if (!isAsciiDigits(port) || !number || value < 1 || value > 65535) {
            errors.port = ProxyFieldError::portInvalid;
        }
    }
    // Username and password go together: both or neither. The error belongs to the empty one of
    // the two, so at most one of these branches applies.
    if (username.isEmpty() && !password.isEmpty()) {
        errors.username = ProxyFieldError::usernameRequired;
    }
    if (password.isEmpty() && !username.isEmpty()) {
        errors.password = ProxyFieldError::passwordRequired;
    }
    return errors;
}

QString proxyFieldMessage(ProxyFieldError error) {
    // Without a default branch the compiler can warn when a new error has no message; the return
    // after the switch serves only values outside the enumeration.
    switch (error) {
    case ProxyFieldError::none:
        return {};
    case ProxyFieldError::addressRequired:
        return QCoreApplication::translate("SettingsPage", "A valid proxy address is required");
    case ProxyFieldError::addressScheme:
        return QCoreApplication::translate(
            "SettingsPage",
            "Enter the address without \"http://\" or another scheme, e.g. proxy.example.org");
    case ProxyFieldError::addressPort:
        return QCoreApplication::translate("SettingsPage",
                                           "Enter the port in the field \"Port\", not in the address");
    case ProxyFieldError::addressUserInfo:
        return QCoreApplication::translate(
            "SettingsPage", "Enter the user name and password in their own fields, not in the address");
    case ProxyFieldError::addressInvalid:
        return QCoreApplication::translate(
            "SettingsPage",
            "Enter a host name (e.g. proxy.example.org), an IPv4 address or an IPv6 address in "
            "brackets, without spaces or a path");
    case ProxyFieldError::portRequired:
        return QCoreApplication::translate("SettingsPage", "A valid port is required");
    case ProxyFieldError::portInvalid:
        return QCoreApplication::translate("SettingsPage", "Invalid value for port");
    case ProxyFieldError::usernameRequired:
        return QCoreApplication::translate("SettingsPage", "Please enter a username");
    case ProxyFieldError::passwordRequired:
        return QCoreApplication::translate("SettingsPage", "Please enter a password");
    }
    return {};
}
