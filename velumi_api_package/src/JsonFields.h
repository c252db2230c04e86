#pragma once

// Reading decoded JSON objects member by member. Every failure is a FormatError whose message names
// the record and the member but never quotes the input, which may be a secret.

#include "platform/SecretMemory.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace jsonfields {

using Json = nlohmann::ordered_json;

// Decodes UTF-8 JSON text. `what` names the text in the error ("The stored proxy configuration").
Json parse(const QByteArray& utf8, const QString& what);
// Decodes UTF-8 JSON text that must hold an object.
Json parseObject(const QByteArray& utf8, const QString& what);

// A decoded JSON object whose strings are overwritten when it goes (see parseSecretObject).
class SecretJson {
public:
    explicit SecretJson(Json json)
        : m_json(std::move(json)) {}
    ~SecretJson();
    SecretJson(const SecretJson&) = delete;
    SecretJson& operator=(const SecretJson&) = delete;
    const Json& operator*() const { return m_json; }
    const Json* operator->() const { return &m_json; }

private:
    Json m_json;
};
// As parseObject, for text that holds secrets (token answers, profile bundles, stored records): the
// parser's working copies are overwritten before they are freed, the strings of the result are
// allocated once at their size (no partial copies left by growing), and overwritten when it goes.
SecretJson parseSecretObject(QByteArrayView utf8, const QString& what);
// The same for text held as a QString (an answer's body, a keyring record).
SecretJson parseSecretText(const QString& text, const QString& what);
// A string member as a SecretBuffer (UTF-8), without a copy on the heap on the way.
SecretBuffer requireSecret(const Json& object, const char* member, const QString& record);
// The same for a member that may be a string, null or missing.
std::optional<SecretBuffer> optionalSecret(const Json& object, const char* member, const QString& record);
// An empty object with room for `members` members. A nlohmann object that grows copies every member
// (their names are const, so the members cannot be moved), leaving copies of secret values behind.
Json objectWithRoom(std::size_t members);
// Overwrites every string of the value in place (members' names too) and empties it.
void wipeStrings(Json& value);
// The value as JSON text (as Json::dump()) in a buffer that leaves no partial copy behind as it grows.
SecretBuffer dumpSecret(const Json& value);

// `object` must be a JSON object; `record` names the record being built ("ApiErrorResult").
void requireObject(const Json& object, const QString& record);

QString requireString(const Json& object, const char* member, const QString& record);
// A member that must be a string of standard Base64, decoded.
QByteArray requireBase64(const Json& object, const char* member, const QString& record);
// A string, or nothing for a null or missing member.
std::optional<QString> optionalString(const Json& object, const char* member, const QString& record);
qint64 requireInteger(const Json& object, const char* member, const QString& record);
bool requireBool(const Json& object, const char* member, const QString& record);
// A member that must be a string holding an ISO 8601 date-time (see parseIsoDateTime).
QDateTime requireDateTime(const Json& object, const char* member, const QString& record);

// The object member, which must exist and be an object.
const Json& requireObjectMember(const Json& object, const char* member, const QString& record);

// An ISO 8601 date-time: with a zone designator ("Z", "+01:00") the result is in UTC, without one it
// is local time. Nothing when the text is no ISO 8601 date-time.
std::optional<QDateTime> parseIsoDateTime(const QString& text);
// Year-month-day "T" hours:minutes:seconds "." milliseconds, with "Z" for a time in UTC (times with
// another offset are written in UTC) and nothing after it for local time.
QString formatIsoDateTime(const QDateTime& dateTime);

// UTF-8 straight into the string, without a temporary copy on the heap.
std::string toUtf8(const QString& text);
QString fromUtf8(const std::string& text);

} // namespace jsonfields
