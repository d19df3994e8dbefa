#pragma once

// JSON records. The stored records keep their members in declaration order, so everything
// goes through nlohmann::ordered_json.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace outpost {

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and objects any outside text may have. The game writes at most
// three levels; a parsed tree is copied, compared and written recursively, so a limit well below
// what the stack holds (tens of thousands of levels, fewer in a sanitizer build) keeps a
// hand-made file from taking the process down.
constexpr int JSON_DEPTH_MAX = 256;

// The one way outside text (stored records, backups, touch scripts, assets) becomes JSON.
// Parses `text`; nullopt (never an exception) when it is not valid JSON, holds a number out of
// double range, or nests deeper than JSON_DEPTH_MAX (checked while parsing, so a deep text is
// never built into a tree). When given, `error` receives one printable line on what is wrong
// and where.
std::optional<Json> ParseJson(const std::string& text, std::string* error = nullptr);

// `text` with control characters and bytes that are not UTF-8 written as escapes (\n, \x1b),
// for messages that echo input back to a terminal.
std::string Printable(const std::string& text);
// Compact text, as the records are stored.
std::string DumpJson(const Json& value);

// Writes compact JSON text straight into a string, for the records saved while playing: the
// same bytes DumpJson gives for the tree the record's ToJson builds, without building the tree
// (hundreds of small allocations and a map lookup per member) and without a string of its own,
// so a caller that keeps its string pays for no allocation once it has grown.
//
// Appends to `out`, which it never clears. Separators are placed by the writer: each value,
// member name or list and object opened follows the previous one with a comma unless it is the
// first in its list or object. Nesting is not checked; the record's writer opens and closes
// what it writes.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // A member name, written as given: the stored records' names are plain identifiers, which
    // need no escapes.
    void Key(const char* name);

    void Bool(bool value);
    void Int(int64_t value);
    // A float as FloatJson stores it: its shortest decimal, read as a double, in the library's
    // own form for doubles (100.0, 0.92, 1e-05); not finite as null.
    void Float(float value);

    // The members as ToJson writes them: a name, then the list of values.
    void IntList(const char* name, const std::vector<int>& values);
    void FloatList(const char* name, const std::vector<float>& values);
    void BoolList(const char* name, const std::vector<bool>& values);

private:
    // `n` more characters at the end of the text to write into, and what of them to keep.
    char* Room(size_t n);
    void Keep(const char* end);
    void Separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    void Open(char c) {
        Separate();
        out_ += c;
        first_ = true;
    }
    void Close(char c) {
        out_ += c;
        first_ = false;
    }

    std::string& out_;
    bool first_ = true;
    // Records hold long runs of one float (every worker slot at full health): the last one
    // written, ready to be written again.
    float lastFloat_ = 0.0f;
    std::string lastFloatText_;
};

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
