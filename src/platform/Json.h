#pragma once

// JSON records. The stored records keep their members in declaration order, so everything
// goes through nlohmann::ordered_json.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Math.h"

namespace outpost {

using Json = nlohmann::ordered_json;

// Parses `text`; nullopt (never an exception) when it is not valid JSON.
std::optional<Json> ParseJson(const std::string& text);
// Compact text, as the records are stored.
std::string DumpJson(const Json& value);

// Colours are stored as objects with the float members r, g, b, a.
Json ColorToJson(const Color& c);
// Reads a colour object; missing or non-numeric members keep the value in `fallback`.
Color ColorFromJson(const Json& j, Color fallback = {});

// Reads member `name` of `obj` into `out` when present and of a compatible type; returns
// whether it did. Leaves `out` unchanged otherwise.
template <typename T>
bool ReadMember(const Json& obj, const char* name, T& out) {
    if (!obj.is_object()) return false;
    auto it = obj.find(name);
    if (it == obj.end()) return false;
    try {
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) return false;
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (!it->is_number()) return false;
        }
        out = it->template get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace outpost
