#pragma once

#include <nlohmann/json.hpp>
#include <simdjson.h>

// The nlohmann form of a document read by simdjson. Where members repeat, the first place and the last
// value count, as when nlohmann::json parses the text itself. Each string is allocated once, at its size,
// and each object with room for all its members, so that no partial copy of a value is left in freed
// memory while the document is built.
nlohmann::ordered_json jsonFromSimdjson(simdjson::dom::element element);
