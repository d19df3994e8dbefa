/*
 * Turns stored JSON into record fields and back, repairing what does not fit instead of failing.
 * The named readers look a member up, convert it with a value reader that leaves its output alone
 * on failure, and collect problems in a shared RecordCheck. Because a value changes only on
 * success, callers must fill the outputs with defaults first. Backups copy the entry from the
 * store, so they must be taken while the old one is still there.
 */
#include "data/RecordIo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace outpost {

namespace {

void Note(std::vector<std::string>& list, const char* name, const std::string& what) {
    list.push_back(std::string(name) + ": " + what);
}

// Finds `name` in `obj`, noting it as missing when absent.
const Json* Member(const Json& obj, const char* name, RecordCheck& check) {
    auto it = obj.find(name);
    if (it == obj.end()) {
        check.missing.push_back(name);
        return nullptr;
    }
    return &*it;
}

// The length of out on entry decides how many slots are read; surplus entries are ignored and
// absent ones keep their defaults. With out {0, 0, 0} and a stored [5, "x"], out becomes {5, 0, 0}
// and two notes are made, one for the length and one for the bad entry.
template <typename T, typename ReadOne>
void ReadList(const Json& obj, const char* name, std::vector<T>& out, RecordCheck& check,
              const char* kind, ReadOne readOne) {
    const Json* j = Member(obj, name, check);
    if (!j) return;
    if (!j->is_array()) {
        Note(check.damaged, name, "not a list");
        return;
    }
    const size_t want = out.size();
    if (j->size() != want) {
        Note(check.damaged, name,
             std::to_string(j->size()) + " entries instead of " + std::to_string(want));
    }
    size_t bad = 0;
    for (size_t i = 0; i < want && i < j->size(); ++i) {
        T value = out[i];
        if (readOne((*j)[i], value)) {
            out[i] = value;
        } else {
            ++bad;
        }
    }
    if (bad > 0) Note(check.damaged, name, std::to_string(bad) + " entries not " + kind);
}

bool BoolValue(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool SameEntry(const KeyValueStore& store, const std::string& a, const std::string& b) {
    // An integer entry gives the same answer whatever default is passed, while any other gives
    // back the default, so the two calls agree only for integers. This separates a stored 0 from
    // no integer at all.
    const int64_t ai = store.GetInt(a, 0), aj = store.GetInt(a, 1);
    const int64_t bi = store.GetInt(b, 0), bj = store.GetInt(b, 1);
    const bool aIsInt = ai == aj, bIsInt = bi == bj;
    if (aIsInt || bIsInt) return aIsInt && bIsInt && ai == bi;
    return store.GetString(a) == store.GetString(b);
}

}  // namespace

std::string RecordCheck::Summary() const {
    // A record can have hundreds of bad entries; the message stays one readable line.
    constexpr size_t SHOWN = 4;
    // Damage goes first, so that missing members do not push it out of the few that are shown. Six
    // problems give four of them and then "and 2 more".
    std::vector<std::string> all = damaged;
    for (const auto& m : missing)
        all.push_back(m + ": missing");
    std::string s;
    for (size_t i = 0; i < all.size() && i < SHOWN; ++i)
        s += (i ? "; " : "") + all[i];
    if (all.size() > SHOWN) s += "; and " + std::to_string(all.size() - SHOWN) + " more";
    return s;
}

Json FloatJson(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    // The shortest text that reads back as the same float is parsed again as a double, so the JSON
    // number gets the short decimal instead of the float's widened digits. One byte is held back
    // for the terminator, which to_chars does not write and strtod needs.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    if (ec != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

Json ColorJson(const Color& c) {
    Json j = Json::object();
    j["r"] = FloatJson(c.r);
    j["g"] = FloatJson(c.g);
    j["b"] = FloatJson(c.b);
    j["a"] = FloatJson(c.a);
    return j;
}

void WriteColor(JsonWriter& out, const Color& c) {
    out.BeginObject();
    out.Key("r");
    out.Float(c.r);
    out.Key("g");
    out.Float(c.g);
    out.Key("b");
    out.Float(c.b);
    out.Key("a");
    out.Float(c.a);
    out.EndObject();
}

bool IntValue(const Json& j, int& out) {
    // Unsigned numbers also count as integers here, so they are kept out of this branch and
    // compared in their own type below. 3000000000 fits 64 bits but is refused, and so is 2.0,
    // because it is held as a floating-point number.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        const int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_unsigned()) {
        const uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool FloatValue(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    // Out of float range would not survive the conversion.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}

void ReadBool(const Json& obj, const char* name, bool& out, RecordCheck& check) {
    const Json* j = Member(obj, name, check);
    if (j && !BoolValue(*j, out)) Note(check.damaged, name, "not true or false");
}

void ReadInt(const Json& obj, const char* name, int& out, RecordCheck& check) {
    const Json* j = Member(obj, name, check);
    if (j && !IntValue(*j, out)) Note(check.damaged, name, "not a 32-bit integer");
}

void ReadFloat(const Json& obj, const char* name, float& out, RecordCheck& check) {
    const Json* j = Member(obj, name, check);
    if (j && !FloatValue(*j, out)) Note(check.damaged, name, "not a number");
}

void ReadColor(const Json& obj, const char* name, Color& out, RecordCheck& check) {
    const Json* j = Member(obj, name, check);
    if (!j) return;
    // The channels go into a copy, so a colour with one bad channel leaves out wholly unchanged
    // rather than half replaced.
    Color c = out;
    bool ok = j->is_object();
    for (auto [channel, value] :
         {std::pair<const char*, float*>{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}}) {
        if (!ok) break;
        auto it = j->find(channel);
        ok = it != j->end() && FloatValue(*it, *value);
    }
    if (ok) {
        out = c;
    } else {
        Note(check.damaged, name, "not a colour {r, g, b, a}");
    }
}

void ReadIntList(const Json& obj, const char* name, std::vector<int>& out, RecordCheck& check) {
    ReadList(obj, name, out, check, "32-bit integers", IntValue);
}

void ReadFloatList(const Json& obj, const char* name, std::vector<float>& out, RecordCheck& check) {
    ReadList(obj, name, out, check, "numbers", FloatValue);
}

void ReadBoolList(const Json& obj, const char* name, std::vector<bool>& out, RecordCheck& check) {
    // vector<bool> hands out proxies, so read through a plain bool.
    const Json* j = Member(obj, name, check);
    if (!j) return;
    if (!j->is_array()) {
        Note(check.damaged, name, "not a list");
        return;
    }
    if (j->size() != out.size()) {
        Note(check.damaged, name,
             std::to_string(j->size()) + " entries instead of " + std::to_string(out.size()));
    }
    size_t bad = 0;
    for (size_t i = 0; i < out.size() && i < j->size(); ++i) {
        bool value = out[i];
        if (BoolValue((*j)[i], value)) {
            out[i] = value;
        } else {
            ++bad;
        }
    }
    if (bad > 0) Note(check.damaged, name, std::to_string(bad) + " entries not true or false");
}

void ClampInt(const std::string& name, int& value, IntRange range, RecordCheck& check) {
    if (value >= range.lo && value <= range.hi) return;
    const int was = value;
    value = value < range.lo ? range.lo : range.hi;
    check.damaged.push_back(name + ": " + std::to_string(was) + " out of range " +
                            std::to_string(range.lo) + ".." + std::to_string(range.hi));
}

void ClampFloat(const std::string& name, float& value, float lo, float hi, RecordCheck& check) {
    // Tested as being inside, so NaN, which fails both comparisons, does not pass; it ends up as
    // hi.
    if (value >= lo && value <= hi) return;
    value = value < lo ? lo : hi;
    check.damaged.push_back(name + ": out of range");
}

void ClampTotal(const std::string& name, std::vector<int>& list, int total, RecordCheck& check) {
    int64_t sum = 0;
    bool lowered = false;
    for (int& n : list) {
        // Earlier entries take their share first. With total 10, {4, 5, 3} finds room for 10, 6
        // and 1, so it becomes {4, 5, 1}; entries after that get 0.
        const int64_t room = std::max<int64_t>(0, total - sum);
        if (n > room) {
            n = static_cast<int>(room);
            lowered = true;
        }
        sum += n;
    }
    if (lowered) check.damaged.push_back(name + ": more than " + std::to_string(total) + " in all");
}

std::string BackupKey(const KeyValueStore& store, const std::string& key) {
    std::string candidate = key + ".bad";
    // Stops at the first name that is free or already holds the same entry, so loading the same
    // damaged record again reuses its backup instead of adding another. A different entry under
    // .bad leads on to .bad2.
    for (int n = 2; store.HasKey(candidate) && !SameEntry(store, candidate, key); ++n)
        candidate = key + ".bad" + std::to_string(n);
    return candidate;
}

void KeepBackup(KeyValueStore& store, const std::string& key, const std::string& why) {
    const std::string backup = BackupKey(store, key);
    // The same two-default test as in SameEntry: an integer is copied as an integer, so the backup
    // compares equal to the original the next time.
    const int64_t asInt = store.GetInt(key, 0);
    if (asInt == store.GetInt(key, 1)) {
        store.SetInt(backup, asInt);
    } else {
        store.SetString(backup, store.GetString(key));
    }
    std::cerr << "outpost: stored record \"" << Printable(key) << "\" " << Printable(why)
              << "; the stored text is kept "
              << "under \"" << Printable(backup) << "\"\n";
}

}  // namespace outpost
