#include "platform/Json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

std::string Hex(unsigned char c) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    return std::string("\\x") + DIGITS[c >> 4] + DIGITS[c & 0xf];
}

// Length of the well-formed UTF-8 sequence at `s` (at most `n` bytes), 0 when there is none.
size_t Utf8Length(const unsigned char* s, size_t n) {
    const unsigned char c = s[0];
    size_t length;
    unsigned char lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    if (n < length) return 0;
    if (s[1] < lo || s[1] > hi) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (s[k] < 0x80 || s[k] > 0xbf) return 0;
    }
    return length;
}

// Builds the tree like the library's own parser, but stops at the first list or object that
// would go deeper than JSON_DEPTH_MAX, before any of it is built. Syntax errors keep the
// library's message, which names the line and column.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(Json& root, std::string& problem)
        : dom_(root, /*allow_exceptions=*/false), problem_(problem) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return Deeper() && dom_.start_object(n); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        problem_ = e.what();
        return false;
    }

private:
    bool Deeper() {
        if (++depth_ <= JSON_DEPTH_MAX) return true;
        problem_ =
            "lists and objects nested deeper than " + std::to_string(JSON_DEPTH_MAX) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::string& problem_;
    int depth_ = 0;
};

}  // namespace

std::optional<Json> ParseJson(const std::string& text, std::string* error) {
    std::string problem;
    try {
        Json value;
        DepthLimitedBuilder builder(value, problem);
        if (Json::sax_parse(text, &builder) && problem.empty()) return value;
        if (problem.empty()) problem = "not valid JSON";
    } catch (const std::exception& e) {
        // The builder reports syntax errors itself; keep the promise for anything else.
        problem = e.what();
    }
    if (error) *error = Printable(problem);
    return std::nullopt;
}

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = bytes[i];
        if (c < 0x20 || c == 0x7f) {
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    out += Hex(c);
            }
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t length = Utf8Length(bytes + i, n - i);
        if (length == 0) {
            out += Hex(c);
            ++i;
            continue;
        }
        // C1 control characters (U+0080..U+009F) steer terminals as well.
        if (c == 0xc2 && bytes[i + 1] < 0xa0) {
            out += Hex(c) + Hex(bytes[i + 1]);
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

std::string DumpJson(const Json& value) {
    // Replace invalid UTF-8 instead of throwing: a stray byte in a text must not stop a save.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void JsonWriter::Key(const char* name) {
    Separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    // The value that follows is not separated from its name.
    first_ = true;
}

void JsonWriter::Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
}

namespace {

// The longest 32-bit integer, "-2147483648", and the comma before it.
constexpr size_t INT_ROOM = 12;

// Writes `value` at `p`, which has room for it; returns the end.
char* PutInt(char* p, int value) {
    if (value >= 0 && value < 10) {
        *p = static_cast<char>('0' + value);
        return p + 1;
    }
    return std::to_chars(p, p + INT_ROOM, value).ptr;
}

}  // namespace

char* JsonWriter::Room(size_t n) {
    const size_t at = out_.size();
    out_.resize(at + n);
    return out_.data() + at;
}

void JsonWriter::Keep(const char* end) {
    out_.resize(static_cast<size_t>(end - out_.data()));
}

void JsonWriter::Int(int64_t value) {
    Separate();
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out_.append(buffer, end);
}

void JsonWriter::Float(float value) {
    Separate();
    // Compared by their bits: -0.0 equals 0.0 but is written differently.
    if (!lastFloatText_.empty() &&
        std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(lastFloat_)) {
        out_ += lastFloatText_;
        return;
    }
    const double wide = ShortestDouble(value);
    if (!std::isfinite(wide)) {
        // What the library writes for a number that is not finite.
        lastFloatText_ = "null";
    } else {
        // The library's own conversion, so the text is the one its dump of the same double
        // gives, digit for digit and in the same form.
        char buffer[64];
        char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof(buffer), wide);
        lastFloatText_.assign(buffer, end);
    }
    lastFloat_ = value;
    out_ += lastFloatText_;
}

void JsonWriter::IntList(const char* name, const std::vector<int>& values) {
    Key(name);
    Separate();
    // The bulk of a record: written in place rather than a character at a time.
    char* p = Room(2 + values.size() * INT_ROOM);
    *p++ = '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) *p++ = ',';
        p = PutInt(p, values[i]);
    }
    *p++ = ']';
    Keep(p);
}

void JsonWriter::FloatList(const char* name, const std::vector<float>& values) {
    Key(name);
    BeginArray();
    for (float v : values)
        Float(v);
    EndArray();
}

void JsonWriter::BoolList(const char* name, const std::vector<bool>& values) {
    Key(name);
    Separate();
    // ",false" at most for each.
    char* p = Room(2 + values.size() * 6);
    *p++ = '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) *p++ = ',';
        const char* word = values[i] ? "true" : "false";
        const size_t length = values[i] ? 4 : 5;
        std::memcpy(p, word, length);
        p += length;
    }
    *p++ = ']';
    Keep(p);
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
