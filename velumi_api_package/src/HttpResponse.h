#pragma once

#include <QString>

// An answer of the service: the HTTP status and the body as text, decoded by the charset of the
// answer's content type (ISO-8859-1 when it names none or one that is not supported).
struct HttpResponse {
    int statusCode = 0;
    QString body;
};
