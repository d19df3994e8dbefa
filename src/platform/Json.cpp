#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace outpost {

namespace {

// A float widened to double prints with the float's noise (0.92f becomes
// 0.9200000166893005). Going through the float's shortest decimal keeps the stored record as
// short as a float serialiser writes it (0.92), and reads back as the same float.
double ShortestDouble(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    if (ec != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

void ReadChannel(const Json& j, const char* name, float& out) {
    auto it = j.find(name);
    if (it != j.end() && it->is_number()) out = it->get<float>();
}

}  // namespace

std::optional<Json> ParseJson(const std::string& text) {
    try {
        Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        // allow_exceptions only covers syntax errors; keep the promise for anything else.
        return std::nullopt;
    }
}

std::string DumpJson(const Json& value) {
    // Replace invalid UTF-8 instead of throwing: a stray byte in a text must not stop a save.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ColorToJson(const Color& c) {
    Json j = Json::object();
    j["r"] = ShortestDouble(c.r);
    j["g"] = ShortestDouble(c.g);
    j["b"] = ShortestDouble(c.b);
    j["a"] = ShortestDouble(c.a);
    return j;
}

Color ColorFromJson(const Json& j, Color fallback) {
    if (!j.is_object()) return fallback;
    Color c = fallback;
    ReadChannel(j, "r", c.r);
    ReadChannel(j, "g", c.g);
    ReadChannel(j, "b", c.b);
    ReadChannel(j, "a", c.a);
    return c;
}

}  // namespace outpost
