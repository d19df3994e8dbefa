/*
 * Turns the JSON of the research plans into one LevelInfo per cohort and checks each against the
 * rules of play. ParsePlans gives up at once when the outer shape or the number of plans is wrong;
 * after that it goes through every plan, so one run reports many problems together. Faults that
 * leave a plan unreadable cost the whole result, while a wrong cohort label or a rule broken in
 * PlanRuleProblems only adds a line to the problems. A returned value therefore does not mean that
 * the problem list stayed empty.
 */
#include "scene/PlanFile.h"

#include <array>

#include "data/CohortManager.h"
#include "scene/ContentNames.h"
#include "scene/FieldReader.h"

namespace outpost {

std::optional<std::vector<LevelInfo>> ParsePlans(const Json& json, const std::string& file,
                                                 std::vector<std::string>& problems) {
    const auto problem = [&](const std::string& text) { problems.push_back(file + ": " + text); };
    if (!json.is_object() || !json.contains("plans") || !json["plans"].is_array()) {
        problem("expected an object with a list \"plans\"");
        return std::nullopt;
    }
    const Json& list = json["plans"];
    // Position decides the cohort, so the count must match exactly; it also bounds n for the
    // cohort labels read below.
    if (list.size() != CohortManager::COHORT_COUNT) {
        problem("expected " + std::to_string(CohortManager::COHORT_COUNT) +
                " plans, one per cohort, found " + std::to_string(list.size()));
        return std::nullopt;
    }

    std::vector<LevelInfo> plans;
    bool sound = true;
    for (size_t n = 0; n < list.size(); ++n) {
        const std::string where = "plan " + std::to_string(n);
        const Json& entry = list[n];
        if (!entry.is_object() || !entry.contains("lists") || !entry["lists"].is_array()) {
            problem(where + ": expected an object with a list \"lists\"");
            sound = false;
            continue;
        }
        if (auto c = entry.find("cohort"); c != entry.end()) {
            if (!c->is_string() || c->get<std::string>() != CohortManager::COHORT_LABELS[n])
                problem(where + ": \"cohort\" should be \"" +
                        std::string(CohortManager::COHORT_LABELS[n]) + "\"");
        }
        const Json& lists = entry["lists"];
        // Lists are numbered from 1, so index 0 fills List(1); this bound keeps the last one
        // within LIST_COUNT. Fewer lists are accepted.
        if (lists.size() > static_cast<size_t>(LevelInfo::LIST_COUNT)) {
            problem(where + ": at most " + std::to_string(LevelInfo::LIST_COUNT) + " lists");
            sound = false;
            continue;
        }
        LevelInfo plan;
        for (size_t l = 0; l < lists.size(); ++l) {
            if (!lists[l].is_array()) {
                problem(where + ", list " + std::to_string(l + 1) + ": expected a list of items");
                sound = false;
                continue;
            }
            for (const Json& item : lists[l]) {
                if (auto kind = FieldReader::ParseEnum<LabItems>(item)) {
                    plan.List(static_cast<int>(l) + 1).push_back(*kind);
                } else {
                    problem(where + ", list " + std::to_string(l + 1) + ": unknown item " +
                            item.dump());
                    sound = false;
                }
            }
        }
        // The rules also run on a plan with unread items, which count as absent: two good bots and
        // a misspelt third give both an unknown item and a shortage of bots.
        for (const std::string& p : PlanRuleProblems(plan, static_cast<int>(n)))
            problem(where + ": " + p);
        plans.push_back(std::move(plan));
    }
    // A skipped plan leaves no gap in the vector, so later plans would sit at the wrong index;
    // returning nothing keeps plan n equal to cohort n.
    if (!sound) return std::nullopt;
    return plans;
}

std::vector<std::string> PlanRuleProblems(const LevelInfo& plan, int cohort) {
    std::vector<std::string> problems;
    std::array<int, LAB_ITEMS_COUNT> count{};
    for (int n = 1; n <= LevelInfo::LIST_COUNT; ++n) {
        for (LabItems item : plan.List(n))
            ++count[static_cast<size_t>(item)];
    }
    if (plan.List(1).size() != 1) problems.push_back("list 1 must hold exactly one item");
    const auto atLeast = [&](LabItems item, int n, const char* why) {
        // With two bots and n = 3 the text is: needs at least 3 "bot" items (they open the three
        // couriers).
        if (count[static_cast<size_t>(item)] < n)
            problems.push_back("needs at least " + std::to_string(n) + " \"" +
                               std::string(LAB_ITEM_NAMES[static_cast<size_t>(item)]) + "\" item" +
                               (n > 1 ? "s" : "") + " (" + why + ")");
    };
    atLeast(LabItems::plastic, 1, "it opens the plastic factory");
    atLeast(LabItems::greenhouse, 1, "it opens the greenhouse");
    atLeast(LabItems::solar, 1, "it opens the solar panels");
    atLeast(LabItems::conveyor, 1, "it opens the conveyor");
    atLeast(LabItems::rails, 1, "it opens the rails");
    atLeast(LabItems::bot, 3, "they open the three couriers");
    atLeast(LabItems::backpack, 2, "they raise the backpack twice");
    // The iron-and-wind cohort may hold these items but is not required to.
    if (cohort != IRON_AND_WIND_COHORT) {
        for (LabItems item : {LabItems::iron, LabItems::windfarm}) {
            if (count[static_cast<size_t>(item)] > 0)
                problems.push_back("\"" + std::string(LAB_ITEM_NAMES[static_cast<size_t>(item)]) +
                                   "\" items belong only to the iron-and-wind cohort");
        }
    }
    return problems;
}

}  // namespace outpost
