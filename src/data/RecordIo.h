#pragma once

// Reading and writing the stored JSON records, shared by every record type.
//
// The records come from outside the program (a disk that filled up, a hand-edited file, an
// import), so every reader is defensive: a member that is missing keeps its default; a member
// of the wrong type, a list of the wrong length or a list entry of the wrong type is repaired
// (the default for that member or slot; lists padded with their fresh value or cut to their
// stored length) and noted as damage.
//
// Damaged or unreadable stored text is never thrown away. LoadRecord copies it, before anything
// overwrites it, to the backup key BackupKey(key): the key followed by ".bad" (then ".bad2",
// ".bad3", ... when an earlier, different backup already sits there) and logs one line on
// stderr. This is the only place that decides where backups go.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Math.h"

namespace outpost {

// What a reader found wrong with one record.
struct RecordCheck {
    // Members that were present but could not be kept as stored (wrong type, wrong length):
    // reading the record changes it.
    std::vector<std::string> damaged;
    // Members that were absent and took their defaults: nothing stored is lost.
    std::vector<std::string> missing;

    bool Damaged() const { return !damaged.empty(); }
    bool Complete() const { return damaged.empty() && missing.empty(); }
    // One line naming the problems, for messages.
    std::string Summary() const;
};

// Floats are written in their shortest decimal form (0.92, not 0.9200000166893005), as a
// float serialiser writes them, and read back as the same float.
Json FloatJson(float value);
Json ColorJson(const Color& c);
// ColorJson's object, written as text.
void WriteColor(JsonWriter& out, const Color& c);

// Member readers. Each reads `obj[name]` into `out` when it is present and well-formed, and
// otherwise leaves `out` as it was and notes the member in `check`.
void ReadBool(const Json& obj, const char* name, bool& out, RecordCheck& check);
void ReadInt(const Json& obj, const char* name, int& out, RecordCheck& check);
void ReadFloat(const Json& obj, const char* name, float& out, RecordCheck& check);
void ReadColor(const Json& obj, const char* name, Color& out, RecordCheck& check);
// `out` must already hold the fresh list: its length is the stored length, and its entries are
// what a bad or missing slot keeps.
void ReadIntList(const Json& obj, const char* name, std::vector<int>& out, RecordCheck& check);
void ReadFloatList(const Json& obj, const char* name, std::vector<float>& out, RecordCheck& check);
void ReadBoolList(const Json& obj, const char* name, std::vector<bool>& out, RecordCheck& check);

// The values a stored number may take with its meaning (a level, a count); anything outside is
// damage like a wrong type, and the reader keeps the nearest value that is in range.
struct IntRange {
    int lo;
    int hi;
};
// Clamps `value` into `range`, noting `name` as damaged when it had to.
void ClampInt(const std::string& name, int& value, IntRange range, RecordCheck& check);
void ClampFloat(const std::string& name, float& value, float lo, float hi, RecordCheck& check);
// Clamps entry i of `list` into rangeOf(i); notes once how many entries were out of range.
template <typename RangeOf>
void ClampIntList(const std::string& name, std::vector<int>& list, RangeOf rangeOf,
                  RecordCheck& check) {
    size_t outside = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const IntRange r = rangeOf(i);
        if (list[i] < r.lo || list[i] > r.hi) {
            list[i] = list[i] < r.lo ? r.lo : r.hi;
            ++outside;
        }
    }
    if (outside > 0)
        check.damaged.push_back(name + ": " + std::to_string(outside) + " entries out of range");
}

// Lowers the entries of `list` (all in range already, none negative), last ones first, until
// they add up to at most `total`; notes `name` as damaged when it had to.
void ClampTotal(const std::string& name, std::vector<int>& list, int total, RecordCheck& check);

// Single values, for readers of nested lists. Return false when `j` is not of that form.
bool IntValue(const Json& j, int& out);
bool FloatValue(const Json& j, float& out);

// Where the unreadable text of `key` would be kept now (see the top of this file).
std::string BackupKey(const KeyValueStore& store, const std::string& key);
// Copies the stored entry of `key` to its backup key and logs `why` on stderr.
void KeepBackup(KeyValueStore& store, const std::string& key, const std::string& why);

// Loads the record stored under `key`, which must exist. `read(json, check)` builds the record
// from a parsed JSON object. Text that is not a JSON object gives `fresh`; damage is repaired
// by `read`. In both cases the stored text is kept under its backup key first.
template <typename Record, typename Read>
Record LoadRecord(KeyValueStore& store, const std::string& key, Record fresh, Read read) {
    std::string problem;
    std::optional<Json> json = ParseJson(store.GetString(key), &problem);
    if (!json || !json->is_object()) {
        if (json) problem = "not a JSON object";
        KeepBackup(store, key,
                   "is not a readable record (" + problem + "); starting from a fresh one");
        return fresh;
    }
    RecordCheck check;
    Record record = read(*json, check);
    if (check.Damaged()) KeepBackup(store, key, "was damaged (" + check.Summary() + "); repaired");
    return record;
}

}  // namespace outpost
