#pragma once

// The form encoding (application/x-www-form-urlencoded) of sign-in URLs and token requests.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Names and values in the order they are sent.
using FormFields = QList<QPair<QString, QString>>;

// "name=value" pairs joined by "&". Names and values are UTF-8; a space becomes "+", every byte other
// than ASCII letters, digits and "-", ".", "_", "~" is percent-encoded.
QByteArray formEncode(const FormFields& fields);

// The value of the first field called `name` in form-encoded text (a URL's query): "+" read as a space,
// percent escapes decoded as UTF-8. Nothing when no field has that name; a field without "=" has the
// empty value.
std::optional<QString> formValue(const QByteArray& encoded, const QString& name);
