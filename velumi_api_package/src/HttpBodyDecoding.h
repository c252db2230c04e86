#pragma once

#include <QByteArray>
#include <QString>

// The body decoded by the "charset" parameter of the content type, or as UTF-8 when there is none or
// it names an encoding that is not supported.
QString decodeHttpBody(const QByteArray& body, const QByteArray& contentType);
