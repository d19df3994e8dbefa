/*
 * Carries the leave time between six plain integers, the host's local time and the stored JSON.
 * Writing copies the integers as they are; reading gathers them in a scratch array and hands them
 * over only after the calendar check passes. A caller of FromJson therefore gets a whole stored
 * date or the default, never a mixture.
 */
#include "data/AFKTime.h"

namespace outpost {

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be 1-12 because it indexes the table; IsCalendarTime rejects other months
// before it calls this. February 1900 has 28 days, February 2000 has 29.
int DaysInMonth(int y, int m) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : DAYS[m - 1];
}

bool IsCalendarTime(const std::array<int, AFKTime::FIELDS>& d) {
    const int y = d[0], mo = d[1], day = d[2], h = d[3], mi = d[4], s = d[5];
    if (y < 1 || y > 9999 || mo < 1 || mo > 12) return false;
    if (day < 1 || day > DaysInMonth(y, mo)) return false;
    // 60 allows a leap second as some clocks report it.
    return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 60;
}

}  // namespace

LocalDateTime AFKTime::ToLocal() const {
    return {date[0], date[1], date[2], date[3], date[4], date[5]};
}

AFKTime AFKTime::FromLocal(const LocalDateTime& t) {
    AFKTime a;
    a.date = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    return a;
}

Json AFKTime::ToJson() const {
    Json j = Json::object();
    j["date"] = date;
    return j;
}

AFKTime AFKTime::FromJson(const Json& j, RecordCheck& check) {
    AFKTime a;
    auto it = j.find("date");
    if (it == j.end()) {
        check.missing.push_back("date");
        return a;
    }
    std::array<int, FIELDS> d{};
    bool ok = it->is_array() && it->size() == FIELDS;
    // With `ok` in the condition, nothing is indexed unless the value is a list of six, and
    // reading stops at the first bad entry.
    for (int i = 0; ok && i < FIELDS; ++i)
        ok = IntValue((*it)[i], d[i]);
    if (ok && IsCalendarTime(d)) {
        a.date = d;
    } else {
        check.damaged.push_back("date: not six integers of a calendar date and time");
    }
    return a;
}

}  // namespace outpost
