/*
 * Reads typed fields out of one content entry and keeps track of which members were asked for. The
 * typed readers go through Take, which finds the member and marks it, then check its JSON type and
 * write the target only when the value fits. A misfit goes to Bad, which warns and leaves the
 * default. Finish compares the marks with the entry's members and reports the rest, so it has to
 * run after the last read. Marks are addresses inside the entry, which must therefore stay
 * unchanged meanwhile.
 */
#include "scene/FieldReader.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "scene/LevelContent.h"

namespace outpost {

namespace {

// Accepts whole and fractional numbers alike, but neither booleans nor digits inside a text.
std::optional<float> Number(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    return v.get<float>();
}

std::optional<int> HexByte(const std::string& s, size_t at) {
    // Both digits must lie inside the text.
    if (at + 2 > s.size()) return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        const char ch = s[i];
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Shifts the first digit up by one hex place: "7f" gives 7, then 7 * 16 + 15 = 127.
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::optional<Vector3> ReadVector3(const Json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    // All three are read before any is used, so there is no half-filled vector.
    auto x = Number(v[0]), y = Number(v[1]), z = Number(v[2]);
    if (!x || !y || !z) return std::nullopt;
    return Vector3{*x, *y, *z};
}

std::optional<Vector2> ReadVector2(const Json& v) {
    if (!v.is_array() || v.size() != 2) return std::nullopt;
    auto x = Number(v[0]), y = Number(v[1]);
    if (!x || !y) return std::nullopt;
    return Vector2{*x, *y};
}

std::optional<Color> ReadColour(const Json& v) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Opaque unless a fourth number replaces the alpha.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            auto n = Number(v[i]);
            // Channels run from 0 to 1 here, so a colour written as [255, 128, 0] is refused
            // instead of being scaled.
            if (!n || *n < 0 || *n > 1) return std::nullopt;
            c[i] = *n;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return std::nullopt;
        float c[4] = {0, 0, 0, 1};
        // Walks the digit pairs after the sign. "#ff8000" has 7 characters, so pairs start at 1, 3
        // and 5 and alpha stays 1; with 9 characters a fourth pair at 7 sets it. The length check
        // above keeps the index within the four channels.
        for (size_t i = 0; 1 + 2 * i < s.size(); ++i) {
            auto byte = HexByte(s, 1 + 2 * i);
            if (!byte) return std::nullopt;
            // Maps 0 to 255 onto 0 to 1: "80" is 128, about 0.502.
            c[i] = static_cast<float>(*byte) / 255.0f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (v.is_object()) {
        Color c;
        for (const char* channel : {"r", "g", "b", "a"}) {
            // A channel left out keeps the value of a default-constructed Color.
            if (!v.contains(channel)) continue;
            auto n = Number(v[channel]);
            if (!n) return std::nullopt;
            if (channel[0] == 'r') c.r = *n;
            if (channel[0] == 'g') c.g = *n;
            if (channel[0] == 'b') c.b = *n;
            if (channel[0] == 'a') c.a = *n;
        }
        return c;
    }
    return std::nullopt;
}

const std::string& FieldReader::Where() const {
    // Built on the first warning and kept, so entries without problems never pay for joining the
    // text.
    if (!whereKnown_) {
        where_ = *node_ + " (" + *type_ + ")";
        whereKnown_ = true;
    }
    return where_;
}

void FieldReader::MarkTaken(const Json* member) {
    // The first marks go into a fixed array inside the reader and only the overflow into the
    // vector, which spares small entries an allocation.
    if (takenCount_ < kTakenInPlace) {
        takenInPlace_[takenCount_++] = member;
    } else {
        takenMore_.push_back(member);
    }
}

bool FieldReader::WasTaken(const Json* member) const {
    // Only the slots filled so far are searched; those beyond the count hold no mark.
    const Json* const* end = takenInPlace_ + takenCount_;
    return std::find(takenInPlace_, end, member) != end ||
           std::find(takenMore_.begin(), takenMore_.end(), member) != takenMore_.end();
}

const Json* FieldReader::Take(const char* name) {
    // An entry that is not an object behaves as if every field were absent.
    if (!entry_.is_object()) return nullptr;
    // Along the members with the lengths compared first: most reads name a field the entry
    // leaves at its default, and a look-up by name compares the text of every member.
    const std::string_view key(name);
    for (auto it = entry_.begin(); it != entry_.end(); ++it) {
        const std::string& member = it.key();
        if (member.size() != key.size() || member != key) continue;
        // Marked before its value is checked, so a field of the wrong type gets one warning for
        // that and is not also called unknown by Finish.
        MarkTaken(&*it);
        return &*it;
    }
    return nullptr;
}

// Like the other readers that return bool, it gives true only when the target was written; false
// covers both an absent field and a refused one.
bool FieldReader::Bool(const char* name, bool& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_boolean()) return Bad(name, "true or false");
    out = v->get<bool>();
    return true;
}

bool FieldReader::Int(const char* name, int& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_number_integer()) return Bad(name, "a whole number");
    // Read at 64 bits so the range can be tested before narrowing: 3000000000 is caught here
    // instead of wrapping into a negative int.
    const auto n = v->get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return Bad(name, "a whole number of 32 bits");
    out = static_cast<int>(n);
    return true;
}

bool FieldReader::Float(const char* name, float& out) {
    const Json* v = Take(name);
    if (!v) return false;
    // A whole number is fine too: 2 is read as 2.0.
    if (!v->is_number()) return Bad(name, "a number");
    out = v->get<float>();
    return true;
}

bool FieldReader::Text(const char* name, std::string& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_string()) return Bad(name, "a text");
    out = v->get<std::string>();
    return true;
}

bool FieldReader::Vec2(const char* name, Vector2& out) {
    const Json* v = Take(name);
    if (!v) return false;
    auto value = ReadVector2(*v);
    if (!value) return Bad(name, "[x, y]");
    out = *value;
    return true;
}

bool FieldReader::Vec3(const char* name, Vector3& out) {
    const Json* v = Take(name);
    if (!v) return false;
    auto value = ReadVector3(*v);
    if (!value) return Bad(name, "[x, y, z]");
    out = *value;
    return true;
}

bool FieldReader::Colour(const char* name, Color& out) {
    const Json* v = Take(name);
    if (!v) return false;
    auto value = ReadColour(*v);
    if (!value) return Bad(name, "a colour ([r, g, b, a] from 0 to 1, or \"#rrggbb\")");
    out = *value;
    return true;
}

bool FieldReader::IntList(const char* name, std::vector<int>& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_array()) return Bad(name, "a list of whole numbers");
    // Collected aside and moved over at the end, so a bad item halfway leaves the target as it
    // was: [1, 2, "x"] changes nothing. An empty array is valid and empties the target. The other
    // value lists work the same way.
    std::vector<int> list;
    for (const Json& item : *v) {
        if (!item.is_number_integer()) return Bad(name, "a list of whole numbers");
        list.push_back(item.get<int>());
    }
    out = std::move(list);
    return true;
}

bool FieldReader::FloatList(const char* name, std::vector<float>& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_array()) return Bad(name, "a list of numbers");
    std::vector<float> list;
    for (const Json& item : *v) {
        if (!item.is_number()) return Bad(name, "a list of numbers");
        list.push_back(item.get<float>());
    }
    out = std::move(list);
    return true;
}

bool FieldReader::TextList(const char* name, std::vector<std::string>& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_array()) return Bad(name, "a list of texts");
    std::vector<std::string> list;
    for (const Json& item : *v) {
        if (!item.is_string()) return Bad(name, "a list of texts");
        list.push_back(item.get<std::string>());
    }
    out = std::move(list);
    return true;
}

bool FieldReader::Vec3List(const char* name, std::vector<Vector3>& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_array()) return Bad(name, "a list of [x, y, z]");
    std::vector<Vector3> list;
    for (const Json& item : *v) {
        // Each item must pass the single-value reader, so one pair among the triples refuses the
        // whole list.
        auto value = ReadVector3(item);
        if (!value) return Bad(name, "a list of [x, y, z]");
        list.push_back(*value);
    }
    out = std::move(list);
    return true;
}

bool FieldReader::ColourList(const char* name, std::vector<Color>& out) {
    const Json* v = Take(name);
    if (!v) return false;
    if (!v->is_array()) return Bad(name, "a list of colours");
    std::vector<Color> list;
    for (const Json& item : *v) {
        // Items may mix notations, for example an array next to a "#rrggbb" text.
        auto value = ReadColour(item);
        if (!value) return Bad(name, "a list of colours");
        list.push_back(*value);
    }
    out = std::move(list);
    return true;
}

// Where the field is goes into a warning only, so it is put together only when the name is
// not found: the items built all through play name templates and materials made long ago.
TemplateRef FieldReader::TemplateNamed(const char* field, const std::string& templateName) {
    if (TemplateRef kept = ctx_.Content().KeptTemplate(templateName)) return kept;
    return ctx_.Content().Template(templateName, FieldPlace(field));
}

MaterialRef FieldReader::MaterialNamed(const char* field, const std::string& materialName) {
    if (MaterialRef found = ctx_.Content().FindMaterial(materialName)) return found;
    return ctx_.Content().MaterialNamed(materialName, FieldPlace(field));
}

// Gives, for instance, file: node (Salut) field "delay", the prefix that leads a reader of the
// warning to the exact place.
std::string FieldReader::FieldPlace(const char* field) const {
    return ctx_.File() + ": " + Where() + " field \"" + field + "\"";
}

void FieldReader::Template(const char* name, TemplateRef& out) {
    const Json* v = Take(name);
    // An explicit null counts as leaving the field out: it is marked as taken, raises no warning
    // and does not clear the target.
    if (!v || v->is_null()) return;
    if (!v->is_string()) {
        Bad(name, "a template name");
        return;
    }
    // Passes the text by reference out of the JSON value, avoiding a copy.
    out = TemplateNamed(name, v->get_ref<const std::string&>());
}

void FieldReader::TemplateList(const char* name, std::vector<TemplateRef>& out) {
    const Json* v = Take(name);
    if (!v) return;
    if (!v->is_array()) {
        Bad(name, "a list of template names");
        return;
    }
    // Unlike the value lists, this one is emptied first and filled in place, so the old items are
    // gone even when some names turn out bad.
    out.clear();
    for (const Json& item : *v) {
        if (!item.is_string()) {
            Bad(name, "a list of template names");
            // A null holds the slot so later items keep their positions: ["a", 5, "b"] becomes a,
            // null, b. Code using the list has to expect nulls.
            out.push_back(nullptr);
            continue;
        }
        out.push_back(TemplateNamed(name, item.get_ref<const std::string&>()));
    }
}

void FieldReader::Material(const char* name, MaterialRef& out) {
    const Json* v = Take(name);
    if (!v || v->is_null()) return;
    if (!v->is_string()) {
        Bad(name, "a material name");
        return;
    }
    out = MaterialNamed(name, v->get_ref<const std::string&>());
}

void FieldReader::MaterialList(const char* name, std::vector<MaterialRef>& out) {
    const Json* v = Take(name);
    if (!v) return;
    if (!v->is_array()) {
        Bad(name, "a list of material names");
        return;
    }
    out.clear();
    for (const Json& item : *v) {
        if (!item.is_string()) {
            Bad(name, "a list of material names");
            // The empty slot keeps the index of each later material in step with the content.
            out.push_back(nullptr);
            continue;
        }
        out.push_back(MaterialNamed(name, item.get_ref<const std::string&>()));
    }
}

void FieldReader::Ahead(const char* name, const char* className) {
    const Json* v = Take(name);
    // Counts a field whose class does not exist in this build under that class, instead of
    // warning. Taking it also stops Finish from reporting it as unknown.
    if (v && !v->is_null()) ctx_.Content().MissingComponent(className);
}

// Returns false in every case so that a reader can warn and leave in one statement.
bool FieldReader::Bad(const char* name, const std::string& expected) {
    ctx_.Warn(Where(),
              "field \"" + std::string(name) + "\" must be " + expected + "; it keeps its default");
    return false;
}

void FieldReader::Warn(const std::string& message) const {
    ctx_.Warn(Where(), message);
}

void FieldReader::Finish() {
    for (auto it = entry_.begin(); it != entry_.end(); ++it) {
        const std::string& key = it.key();
        // "type" chose the binder; members starting with "_" are the designers' notes.
        if (key == "type" || (!key.empty() && key[0] == '_')) continue;
        // Compared by address, not by name: Take stored the address of this same member.
        if (!WasTaken(&*it)) ctx_.Warn(Where(), "unknown field \"" + key + "\"");
    }
}

}  // namespace outpost
