/*
 * Parses JSON text and reads typed members out of the resulting objects, turning a wrong shape
 * into a FormatError. The typed readers look their member up through findMember, which first
 * checks that the value is an object, then test the JSON type before converting. Base64 and
 * date-time members are read as strings first and decoded afterwards. Nothing is kept between
 * calls.
 */
#include "velumi_api_package/src/JsonFields.h"

#include "velumi_api_package/FormatError.h"

#include <limits>

namespace jsonfields {

namespace {

// The readers dereference their pointer right after the check that calls this, so it must never
// return.
[[noreturn]] void throwMember(const QString& record, const char* member, const char* expected) {
    throw FormatError(QStringLiteral("%1: member \"%2\" is missing or not %3")
                          .arg(record, QString::fromUtf8(member), QString::fromUtf8(expected)));
}

// Gives null for a missing member, so each caller decides whether absence is an error. The pointer
// leads into `object` and is valid only while that object lives unchanged.
const Json* findMember(const Json& object, const char* member, const QString& record) {
    requireObject(object, record);
    const auto found = object.find(member);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

Json parse(const QByteArray& utf8, const QString& what) {
    try {
        // parse_error derives from Json::exception, so its handler has to stand first or the byte
        // position would be lost.
        return Json::parse(utf8.cbegin(), utf8.cend());
    } catch (const Json::parse_error& error) {
        // nlohmann's own message quotes the input; keep only where it went wrong.
        throw FormatError(
            QStringLiteral("%1 is not valid JSON (error at byte %2)").arg(what).arg(error.byte));
    } catch (const Json::exception&) {
        // For example a number out of range.
        throw FormatError(QStringLiteral("%1 is not valid JSON").arg(what));
    }
}

Json parseObject(const QByteArray& utf8, const QString& what) {
    Json value = parse(utf8, what);
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("%1 is not a JSON object").arg(what));
    }
    return value;
}

void requireObject(const Json& object, const QString& record) {
    if (!object.is_object()) {
        throw FormatError(QStringLiteral("%1: the JSON value is not an object").arg(record));
    }
}

QString requireString(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    if (value == nullptr || !value->is_string()) {
        throwMember(record, member, "a string");
    }
    return fromUtf8(value->get_ref<const std::string&>());
}

QByteArray requireBase64(const Json& object, const char* member, const QString& record) {
    const QString text = requireString(object, member, record);
    // Without AbortOnBase64DecodingErrors Qt skips illegal characters, and a damaged value would
    // decode to wrong bytes instead of failing.
    const auto bytes = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        throw FormatError(
            QStringLiteral("%1: member \"%2\" is not Base64").arg(record, QString::fromUtf8(member)));
    }
    return *bytes;
}

std::optional<QString> optionalString(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    // Only absence and null count as nothing; a member of another type, such as a number, still
    // throws.
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw FormatError(QStringLiteral("%1: member \"%2\" is neither a string nor null")
                              .arg(record, QString::fromUtf8(member)));
    }
    return fromUtf8(value->get_ref<const std::string&>());
}

qint64 requireInteger(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    // True for signed and unsigned integers but not for floating-point numbers, so 1.0 is refused.
    if (value == nullptr || !value->is_number_integer()) {
        throwMember(record, member, "an integer");
    }
    // The parser stores non-negative integers as unsigned 64-bit. 9223372036854775807 passes,
    // while 9223372036854775808 is refused here, as the conversion below would make it negative.
    // Negative numbers are stored as signed and always fit.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
        throwMember(record, member, "an integer in range");
    }
    return value->get<qint64>();
}

bool requireBool(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    if (value == nullptr || !value->is_boolean()) {
        throwMember(record, member, "a boolean");
    }
    return value->get<bool>();
}

QDateTime requireDateTime(const Json& object, const char* member, const QString& record) {
    const QString text = requireString(object, member, record);
    const auto dateTime = parseIsoDateTime(text);
    if (!dateTime) {
        throwMember(record, member, "an ISO 8601 date-time");
    }
    return *dateTime;
}

// Returns a reference into `object`, not a copy, so the outer object must outlive its use.
const Json& requireObjectMember(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    if (value == nullptr || !value->is_object()) {
        throwMember(record, member, "an object");
    }
    return *value;
}

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    // Text without a zone stays local time, since converting it would tie it to this machine's
    // current zone. "2024-05-01T12:00:00+01:00" goes on to the last line and becomes 11:00 UTC.
    if (dateTime.timeSpec() == Qt::LocalTime) {
        return dateTime;
    }
    return dateTime.toUTC();
}

QString formatIsoDateTime(const QDateTime& dateTime) {
    if (dateTime.timeSpec() == Qt::LocalTime) {
        return dateTime.toString(Qt::ISODateWithMs);
    }
    // Converting first makes Qt end the text with "Z" instead of an offset: 12:00 at +01:00 is
    // written as "11:00:00.000Z".
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

std::string toUtf8(const QString& text) {
    return text.toStdString();
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace jsonfields
