#pragma once

#include <QString>
#include <QUrl>

// The URL of a request to the service: "https://" + the authority (user information, host, port) of
// the base address + the path. The base address's own scheme and path are not used. The path is given
// as text and percent-encoded as UTF-8; each "/" in it separates segments.
QUrl serviceUrl(const QUrl& base, const QString& path);

// The same, followed by `segment` percent-encoded as one path segment: a "/" in it is encoded too. A
// segment "." or ".." (which no encoding keeps from being resolved) throws PlainException.
QUrl serviceUrl(const QUrl& base, const QString& path, const QString& segment);
