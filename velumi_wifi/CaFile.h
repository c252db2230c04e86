#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The CA file of the eduroam connection, written so that every NetworkManager and wpa_supplicant in
// use reads it alike (see docs/architecture.md, "How NetworkManager hands the files to the
// supplicant"). Older NetworkManager releases pass the file's path and the supplicant reads every
// certificate in it; newer ones read a private connection's file themselves and pass its bytes as a
// blob, of which wpa_supplicant 2.10 and 2.11 take only the first certificate. So the file must start
// with the one certificate a supplicant can anchor the server's chain on: a self-signed root.
//
// Pure functions of their input (no files, no NetworkManager), so that the installer and checks of an
// installed connection share them.
namespace wifi {

// The largest file NetworkManager accepts as a blob (1.52.2 to 1.54.4 refuse anything larger).
inline constexpr qsizetype maxConnectionFileSize = 64 * 1024;

// The CA file for a RADIUS CA bundle (PEM, any order, as the service sent it): PEM, starting with the
// self-signed root that anchors the chain, i.e. the root at the top of the first intermediate that
// chains up to a root of the bundle, or the bundle's first root when none does; then the other roots,
// then the intermediates, each group in the bundle's order. Never an intermediate first.
// Fails with a PlatformException when the text holds no certificate ("INVALID_ARGUMENTS"), no
// self-signed root ("CA_WITHOUT_ROOT") or gives a file over maxConnectionFileSize ("CA_TOO_LARGE").
QByteArray caFileFor(const QByteArray& bundlePem);

// What is wrong with the order of a CA file (PEM), in a sentence; nothing when it is in the order
// caFileFor() gives (its first certificate the self-signed root that anchors the rest). A text that
// holds no certificate is reported too.
std::optional<QString> caFileOrderFault(const QByteArray& caFilePem);

} // namespace wifi
