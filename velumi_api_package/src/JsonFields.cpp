/*
 * Parses UTF-8 JSON and takes typed members out of it, reporting bad input as FormatError with the
 * record or member at fault, not the value found. Ordinary text goes through nlohmann; text with
 * secrets goes through simdjson first and falls back to nlohmann, and the converted tree is held
 * in a SecretJson that overwrites its strings at the end. The member readers share findMember,
 * which refuses anything but an object before it looks.
 */
#include "velumi_api_package/src/JsonFields.h"

#include "my_logger/core/JsonFromSimdjson.h"
#include "velumi_api_package/FormatError.h"

#include <QStringEncoder>
#include <limits>
#include <new>
#include <simdjson.h>
#include <string.h>

namespace jsonfields {

namespace {

// Marked noreturn because the callers go on to use the pointer they have just checked.
[[noreturn]] void throwMember(const QString& record, const char* member, const char* expected) {
    throw FormatError(QStringLiteral("%1: member \"%2\" is missing or not %3")
                          .arg(record, QString::fromUtf8(member), QString::fromUtf8(expected)));
}

// The result points into `object`, so it is valid only while that value is neither changed nor
// destroyed. A null pointer means missing; a member that is JSON null gives a pointer to a null
// value.
const Json* findMember(const Json& object, const char* member, const QString& record) {
    // nlohmann's find() returns end() for an array or a number too, so without this check a wrong
    // record would pass for one that lacks the member.
    requireObject(object, record);
    const auto found = object.find(member);
    return found == object.end() ? nullptr : &*found;
}

// The string of a member that may be a string, null or missing; null for the latter two.
const std::string* optionalStringMember(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    if (value == nullptr || value->is_null()) {
        return nullptr;
    }
    if (!value->is_string()) {
        throw FormatError(QStringLiteral("%1: member \"%2\" is neither a string nor null")
                              .arg(record, QString::fromUtf8(member)));
    }
    return &value->get_ref<const std::string&>();
}

// Overwrites the strings of simdjson's document where the parser keeps them (its string buffer).
void wipeSimdjsonStrings(simdjson::dom::element element) {
    // explicit_bzero is used because a plain memset of memory that is not read again may be
    // optimised away.
    const auto wipe = [](std::string_view text) {
        ::explicit_bzero(const_cast<char*>(text.data()), text.size());
    };
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT:
        for (const auto field : simdjson::dom::object(element)) {
            // Only characters are overwritten, not the document's structure, so the walk over the
            // remaining fields can go on.
            wipeSimdjsonStrings(field.value);
            wipe(field.key);
        }
        break;
    case simdjson::dom::element_type::ARRAY:
        for (const auto item : simdjson::dom::array(element)) {
            wipeSimdjsonStrings(item);
        }
        break;
    case simdjson::dom::element_type::STRING:
        wipe(std::string_view(element));
        break;
    default:
        break;
    }
}

// nlohmann's serializer writing into a string that is overwritten whenever it grows.
class WipingOutput : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit WipingOutput(std::string& text)
        : m_text(text) {}
    void write_character(char c) override { write_characters(&c, 1); }
    void write_characters(const char* s, std::size_t length) override {
        // Left to grow by itself, std::string would free its old block with the text still in it.
        // Example: with 10 characters in a capacity of 15, adding 10 needs 20, so room for at
        // least 30 is reserved.
        if (m_text.size() + length > m_text.capacity()) {
            std::string larger;
            larger.reserve(std::max(2 * m_text.capacity(), m_text.size() + length));
            larger.append(m_text);
            // Must come before the swap: afterwards m_text is the new block, and the old one is
            // freed with `larger`.
            wipeSecret(m_text);
            m_text.swap(larger);
        }
        m_text.append(s, length);
    }

private:
    std::string& m_text;
};

} // namespace

// The object starts empty; adding up to `members` entries does not reallocate its storage.
Json objectWithRoom(std::size_t members) {
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(members);
    return object;
}

SecretJson::~SecretJson() {
    wipeStrings(m_json);
}

void wipeStrings(Json& value) {
    if (value.is_string()) {
        wipeSecret(value.get_ref<std::string&>());
    } else if (value.is_object()) {
        for (auto& entry : *value.get_ptr<Json::object_t*>()) {
            wipeStrings(entry.second);
            // The whole capacity is cleared, not just the length, so characters left from a longer
            // earlier name go too.
            auto& name = const_cast<std::string&>(entry.first);
            ::explicit_bzero(name.data(), name.capacity());
        }
    } else if (value.is_array()) {
        for (auto& item : value) {
            wipeStrings(item);
        }
    }
    // Leaves JSON null at every level, so nothing can look up a member by its zeroed name, and a
    // second call has nothing to do.
    value = nullptr;
}

SecretJson parseSecretObject(QByteArrayView utf8, const QString& what) {
    // simdjson reads up to SIMDJSON_PADDING bytes past the end; the pages give it zeros there.
    const SecretBuffer input(utf8, simdjson::SIMDJSON_PADDING);
    simdjson::dom::parser parser;
    // Refers to memory of `parser`, so it is usable only while the parser lives and parses nothing
    // else.
    simdjson::dom::element root;
    // The `false` says that the padding is already there; otherwise simdjson may make a padded
    // copy of the secret input of its own.
    if (parser.parse(reinterpret_cast<const uint8_t*>(input.view().data()), input.size(), false).get(root) ==
        simdjson::SUCCESS) {
        Json json = jsonFromSimdjson(root);
        // After the conversion, which still reads these strings, and before the type check, so
        // that the throwing path has them overwritten too.
        wipeSimdjsonStrings(root);
        if (!json.is_object()) {
            // No SecretJson owns the tree yet, so it has to be wiped by hand before the throw.
            wipeStrings(json);
            throw FormatError(QStringLiteral("%1 is not a JSON object").arg(what));
        }
        return SecretJson(std::move(json));
    }
    // Not JSON for simdjson (or beyond what it holds, such as an integer of more than 64 bits): nlohmann
    // says where it goes wrong, or reads it.
    return SecretJson(parseObject(QByteArray::fromRawData(utf8.data(), utf8.size()), what));
}

SecretJson parseSecretText(const QString& text, const QString& what) {
    const SecretBuffer utf8 = SecretBuffer::fromText(text);
    return parseSecretObject(utf8.view(), what);
}

SecretBuffer requireSecret(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    if (value == nullptr || !value->is_string()) {
        throwMember(record, member, "a string");
    }
    // Taken as bytes straight from the JSON string: going through a QString would leave one more
    // copy to overwrite.
    const auto& text = value->get_ref<const std::string&>();
    return SecretBuffer(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// Missing and null both give nothing, while an empty string still gives a buffer.
std::optional<SecretBuffer> optionalSecret(const Json& object, const char* member, const QString& record) {
    const std::string* text = optionalStringMember(object, member, record);
    if (text == nullptr) {
        return std::nullopt;
    }
    return SecretBuffer(QByteArrayView(text->data(), static_cast<qsizetype>(text->size())));
}

SecretBuffer dumpSecret(const Json& value) {
    std::string text;
    {
        // The serializer keeps pieces of the strings in a buffer of its own: overwritten when done.
        using Serializer = nlohmann::detail::serializer<Json>;
        // Raw storage outlives the serializer built in it, so its bytes can still be overwritten
        // after the destructor has run.
        alignas(Serializer) unsigned char storage[sizeof(Serializer)];
        auto* serializer = new (storage)
            Serializer(std::make_shared<WipingOutput>(text), ' ', nlohmann::detail::error_handler_t::strict);
        try {
            // Compact output, with non-ASCII characters written as UTF-8 rather than escaped.
            serializer->dump(value, false, false, 0);
        } catch (...) {
            // The strict handler throws on a string that is not valid UTF-8; the part written so
            // far is wiped before the error goes on.
            serializer->~Serializer();
            ::explicit_bzero(storage, sizeof storage);
            wipeSecret(text);
            throw;
        }
        // Destroy first, then overwrite: the destructor still needs the members, among them the
        // shared pointer to the output.
        serializer->~Serializer();
        ::explicit_bzero(storage, sizeof storage);
    }
    SecretBuffer result(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    wipeSecret(text);
    return result;
}

Json parse(const QByteArray& utf8, const QString& what) {
    // parse_error derives from Json::exception, so its handler has to stay first or the byte
    // position would be lost.
    try {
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
    // "[1" already failed above as invalid JSON; "[1]" is valid and is refused here.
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
    // Without the abort flag, Qt skips characters outside the alphabet and decodes the rest.
    // toLatin1() turns characters beyond Latin-1 into "?", which is refused as well. The standard
    // alphabet is expected, so "-" and "_" fail.
    const auto bytes = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        throw FormatError(
            QStringLiteral("%1: member \"%2\" is not Base64").arg(record, QString::fromUtf8(member)));
    }
    return *bytes;
}

std::optional<QString> optionalString(const Json& object, const char* member, const QString& record) {
    const std::string* text = optionalStringMember(object, member, record);
    if (text == nullptr) {
        return std::nullopt;
    }
    return fromUtf8(*text);
}

qint64 requireInteger(const Json& object, const char* member, const QString& record) {
    const Json* value = findMember(object, member, record);
    // True for signed and unsigned integers, but not for 5.0, which is a floating-point number.
    if (value == nullptr || !value->is_number_integer()) {
        throwMember(record, member, "an integer");
    }
    // Values above the signed maximum are stored as unsigned, and get() would wrap them:
    // 9223372036854775808 would come out negative.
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

// Returns a reference into `object`, which must outlive its use.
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
    // Text without an offset is read as local time and stays so; with one it becomes UTC, so
    // 12:00:00+02:00 gives 10:00:00Z.
    if (dateTime.timeSpec() == Qt::LocalTime) {
        return dateTime;
    }
    return dateTime.toUTC();
}

QString formatIsoDateTime(const QDateTime& dateTime) {
    // Mirrors parseIsoDateTime: local time is written without a suffix, anything else as UTC with
    // "Z", so reading the text back gives the same kind of time.
    if (dateTime.timeSpec() == Qt::LocalTime) {
        return dateTime.toString(Qt::ISODateWithMs);
    }
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

std::string toUtf8(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace() is an upper bound, so the encoder can write without checking for room; the
    // string is then cut to the length really written.
    std::string utf8(static_cast<std::size_t>(encoder.requiredSpace(text.size())), '\0');
    utf8.resize(static_cast<std::size_t>(encoder.appendToBuffer(utf8.data(), text) - utf8.data()));
    return utf8;
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace jsonfields
