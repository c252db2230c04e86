#include "my_logger/core/JsonFromSimdjson.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

Json jsonFromSimdjson(simdjson::dom::element element) {
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object source(element);
        Json object = Json::object();
        auto& members = *object.get_ptr<Json::object_t*>();
        members.reserve(source.size());
        for (const auto member : source) {
            const auto earlier = std::find_if(members.begin(), members.end(),
                                              [&](const auto& item) { return item.first == member.key; });
            if (earlier == members.end()) {
                members.emplace_back(std::string(member.key), jsonFromSimdjson(member.value));
            } else {
                earlier->second = jsonFromSimdjson(member.value);
            }
        }
        return object;
    }
    case simdjson::dom::element_type::ARRAY: {
        Json array = Json::array();
        for (const auto item : simdjson::dom::array(element)) {
            array.push_back(jsonFromSimdjson(item));
        }
        return array;
    }
    case simdjson::dom::element_type::STRING:
        return Json(std::string_view(element));
    case simdjson::dom::element_type::INT64:
        return Json(std::int64_t(element));
    case simdjson::dom::element_type::UINT64:
        return Json(std::uint64_t(element));
    case simdjson::dom::element_type::DOUBLE:
        return Json(double(element));
    case simdjson::dom::element_type::BOOL:
        return Json(bool(element));
    case simdjson::dom::element_type::NULL_VALUE:
        return Json(nullptr);
    }
    return Json();
}
