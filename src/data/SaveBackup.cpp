/*
 * Turns the text of a save backup into store entries, all or nothing: the first problem ends the
 * work with one message and no list. Each value becomes a text or an integer entry and is then
 * checked by its key, with the records going through the FromJson readers of their types. Nothing
 * here touches the store, so the caller decides when to replace its contents.
 */
#include "data/SaveBackup.h"

#include <cstdint>

#include "data/AFKTime.h"
#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "data/Data_Settings.h"
#include "data/GameSettings.h"
#include "data/RecordIo.h"
#include "platform/Json.h"

namespace outpost {

namespace {

// Written by the ad session controller once the rating step has run.
constexpr const char* RATE_US_KEY = "rateUs";

std::string Quoted(const std::string& key) {
    return "\"" + Printable(key) + "\"";
}

// Checks a record the game reads: it must parse into its record type with every member
// present and of the right shape. Returns the problem, or "" when it is sound.
template <typename Read>
std::string CheckRecord(const KeyValueStore::Entry& e, Read read) {
    if (e.isInt) return "must be the text of a JSON record, not a number";
    std::string syntax;
    std::optional<Json> json = ParseJson(e.text, &syntax);
    if (!json) return "is not valid JSON (" + syntax + ")";
    if (!json->is_object()) return "is not a JSON object";
    // Stricter than LoadRecord: the record built by read is dropped and only its notes count, so a
    // missing member, which loading would fill with a default, is refused here.
    RecordCheck check;
    read(*json, check);
    return check.Complete() ? std::string() : check.Summary();
}

std::string CheckEntry(const KeyValueStore::Entry& e) {
    const std::string& key = e.key;
    if (key == GameSettings::SETTINGS_KEY) return CheckRecord(e, Data_Settings::FromJson);
    if (key == DataManager::progresss_string) {
        // This FromJson takes a third value, so the lambda supplies the default and fits it to the
        // two-argument form that CheckRecord calls.
        return CheckRecord(e, [](const Json& j, RecordCheck& c) {
            return Data_Progress::FromJson(j, GameSettings::DEFAULT_HP_MAX, c);
        });
    }
    if (key == DataManager::INTERNET_KEY) return CheckRecord(e, Data_Internet::FromJson);
    if (key == AfkController::AT_KEY) return CheckRecord(e, AFKTime::FromJson);
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    const bool textKey =
        key == GameSettings::VERSION_KEY || key.rfind(CohortManager::COHORT_KEY_PREFIX, 0) == 0;
    if (textKey && e.isInt) return "must be text, not a number";
    if (key == RATE_US_KEY && !e.isInt) return "must be an integer";
    // Keys without a rule pass, so other entries are carried over as they are.
    return "";
}

}  // namespace

std::optional<std::vector<KeyValueStore::Entry>> ParseBackup(const std::string& text,
                                                             bool allowEmpty, std::string& error) {
    std::string syntax;
    std::optional<Json> json = ParseJson(text, &syntax);
    if (!json) {
        error = "not a save backup (" + syntax + ")";
        return std::nullopt;
    }
    if (!json->is_object()) {
        error = "not a save backup (expected one JSON object of entries)";
        return std::nullopt;
    }
    // A truncated export or the wrong file would otherwise wipe the store.
    if (json->empty() && !allowEmpty) {
        error =
            "the backup holds no entries; importing it would delete every entry (give "
            "--allow-empty to do that)";
        return std::nullopt;
    }
    std::vector<KeyValueStore::Entry> entries;
    for (auto it = json->begin(); it != json->end(); ++it) {
        KeyValueStore::Entry e;
        e.key = it.key();
        if (e.key.empty()) {
            error = "an entry has an empty key";
            return std::nullopt;
        }
        // Entries hold signed 64-bit integers, so an unsigned value is taken only up to INT64_MAX;
        // 9223372036854775808 is refused, as are fractions, booleans, null and nested objects. A
        // record must therefore come as a string that holds JSON.
        const Json& v = it.value();
        if (v.is_string()) {
            e.text = v.get<std::string>();
        } else if (v.is_number_integer() && !v.is_number_unsigned()) {
            e.isInt = true;
            e.intValue = v.get<int64_t>();
        } else if (v.is_number_unsigned() &&
                   v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
            e.isInt = true;
            e.intValue = static_cast<int64_t>(v.get<uint64_t>());
        } else {
            error = "entry " + Quoted(e.key) + " must be a text or an integer";
            return std::nullopt;
        }
        if (std::string problem = CheckEntry(e); !problem.empty()) {
            error = "entry " + Quoted(e.key) + " " + Printable(problem);
            return std::nullopt;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace outpost
