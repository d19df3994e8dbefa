// `outpost economy`: the price tables of one cohort, for game designers, printed by the same
// price code the game runs.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Commands.h"
#include "data/CohortManager.h"
#include "data/Enums.h"
#include "data/PriceManager.h"
#include "platform/Json.h"

namespace outpost {

namespace {

// Turns one command line into price tables and prints them as CSV or JSON. The registration at the
// end binds the options to a shared argument record, and choosing the subcommand only stores
// RunEconomy as the action to run after the parse. RunEconomy checks the cohort, the table list
// and all four ranges before it asks PriceManager for a single price, so a refused command prints
// no partial output. Every builder yields the same table shape, which lets either writer print any
// of them.
struct Range {
    int first = 0;
    int last = 0;
};

// Long enough for any design question, short enough that a typo cannot print for hours.
constexpr int RANGE_MAX = 100000;

// Cohort, tables and ranges stay text until RunEconomy parses them. The defaults go through the
// same parsers as typed values, so a changed default must be valid there too.
struct EconomyArgs {
    std::string cohort = "0";
    std::string table = "all";
    std::string planets = "0-12";
    std::string levels = "0-10";
    std::string research = "0-40";
    std::string videos = "0-3";
    std::string format = "csv";
};

// One printed table: key columns (kind, level, planet...) and value columns per row.
struct Table {
    std::string name;
    // The values are resource count lists; only the slots that are non-zero somewhere print.
    bool resourceValues = true;
    // Read only when resourceValues is false; entry i then names element i of each value list.
    std::vector<std::string> valueColumns;  // for tables that are not resource lists
    // Runs parallel to `values`: row r of one belongs to row r of the other, so builders push to
    // both together. Every row needs the same members, because the CSV header is taken from the
    // first row alone.
    std::vector<Json> keys;                 // one object per row, members in column order
    // Lists may differ in length; a slot beyond the end of one prints as 0.
    std::vector<std::vector<int>> values;   // one list per row
};

struct PricedKind {
    BuildingType kind;
    const char* name;
};

// Every kind that has a construction price.
constexpr PricedKind PRICED_KINDS[] = {
    {BuildingType::oil_factory, "oil_factory"},
    {BuildingType::runPanels, "runPanels"},
    {BuildingType::plastic_factory, "plastic_factory"},
    {BuildingType::greenhouse, "greenhouse"},
    {BuildingType::runPanels2, "runPanels2"},
    {BuildingType::solarPanels, "solarPanels"},
    {BuildingType::conveyor, "conveyor"},
    {BuildingType::carriage, "carriage"},
    {BuildingType::rails, "rails"},
    {BuildingType::runPanels3, "runPanels3"},
    {BuildingType::windFarm, "windFarm"},
    {BuildingType::harvester, "harvester"},
};

// The order here is the print order of "all". A name added here also needs its branch in
// RunEconomy, or it is accepted and prints nothing.
const char* const TABLE_NAMES[] = {"cost", "rocket", "lab", "depot", "storage", "start", "factory"};

std::string ResourceName(size_t slot) {
    switch (static_cast<ResourceType>(slot)) {
        case ResourceType::oil:
            return "oil";
        case ResourceType::plastic:
            return "plastic";
        case ResourceType::food:
            return "food";
        case ResourceType::iron:
            return "iron";
    }
    // A slot that matches no named kind still gets a column name of its own, built from its
    // number.
    return "slot" + std::to_string(slot);
}

// Accepts the text only if all of it is one int: "12x", " 12", "+12", an empty text and a value
// too large for int all give nullopt. "-3" does parse, so callers check the sign themselves.
std::optional<int> ParseNumber(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// "A-B" or "A", with 0 <= A <= B <= RANGE_MAX.
std::optional<Range> ParseRange(const std::string& text) {
    // The first dash splits the text: "0-12" gives "0" and "12". "-5" leaves an empty first half
    // and "1-2-3" leaves "2-3" as the second, and neither half parses.
    size_t dash = text.find('-');
    std::optional<int> first, last;
    if (dash == std::string::npos) {
        // A single number is both ends, so "7" means the one-row range 7 to 7.
        first = last = ParseNumber(text);
    } else {
        first = ParseNumber(std::string_view(text).substr(0, dash));
        last = ParseNumber(std::string_view(text).substr(dash + 1));
    }
    // The two emptiness tests must come first, since the later ones dereference. "1--2" parses as
    // 1 and -2 and falls to the order test.
    if (!first || !last || *first < 0 || *first > *last || *last > RANGE_MAX) return std::nullopt;
    return Range{*first, *last};
}

// A cohort number 0-5 or one of the six labels.
std::optional<int> ParseCohort(const std::string& text) {
    // Text that is a number is never tried as a label, so an out-of-range number is refused at
    // once. Labels must match exactly, including case.
    if (std::optional<int> n = ParseNumber(text)) {
        if (*n >= 0 && *n < CohortManager::COHORT_COUNT) return n;
        return std::nullopt;
    }
    for (int n = 0; n < CohortManager::COHORT_COUNT; ++n) {
        if (text == CohortManager::COHORT_LABELS[n]) return n;
    }
    return std::nullopt;
}

// Builds the list for the error message from the same table ParseCohort searches, so the two
// cannot disagree.
std::string CohortChoices() {
    std::string s;
    for (int n = 0; n < CohortManager::COHORT_COUNT; ++n) {
        s += (n ? ", " : "") + std::to_string(n) + " " + CohortManager::COHORT_LABELS[n];
    }
    return s;
}

Table Named(std::string name) {
    Table t;
    t.name = std::move(name);
    return t;
}

// One row per kind and level, levels varying fastest: the 12 kinds over the default levels 0-10
// make 132 rows.
Table CostTable(const PriceCohort& cohort, Range levels) {
    Table t = Named("cost");
    for (const PricedKind& k : PRICED_KINDS) {
        for (int l = levels.first; l <= levels.last; ++l) {
            t.keys.push_back(Json{{"kind", k.name}, {"level", l}});
            t.values.push_back(PriceManager::GetCurrentCost(k.kind, l, cohort));
        }
    }
    return t;
}

Table RocketTable(const PriceCohort& cohort, Range planets) {
    Table t = Named("rocket");
    for (int p = planets.first; p <= planets.last; ++p) {
        t.keys.push_back(Json{{"planet", p}});
        t.values.push_back(PriceManager::GetNeedRocketResources(p, cohort));
    }
    return t;
}

Table LabTable(const PriceCohort& cohort, Range research) {
    Table t = Named("lab");
    for (int c = research.first; c <= research.last; ++c) {
        t.keys.push_back(Json{{"research", c}});
        t.values.push_back(PriceManager::GetNeedLabResources(c, cohort));
    }
    return t;
}

// Videos vary fastest within a planet; the defaults, 13 planets by 4 video counts, make 52 rows.
Table DepotTable(const PriceCohort& cohort, Range planets, Range videos) {
    Table t = Named("depot");
    for (int p = planets.first; p <= planets.last; ++p) {
        for (int k = videos.first; k <= videos.last; ++k) {
            t.keys.push_back(Json{{"planet", p}, {"videos", k}});
            t.values.push_back(PriceManager::GetRVResources(p, k, cohort));
        }
    }
    return t;
}

// Takes no cohort, so its rows are the same for whichever one is asked. The single capacity is
// wrapped in a one-element list to fit the common row shape.
Table StorageTable(Range levels) {
    Table t = Named("storage");
    t.resourceValues = false;
    t.valueColumns = {"capacity"};
    for (int l = levels.first; l <= levels.last; ++l) {
        t.keys.push_back(Json{{"level", l}});
        t.values.push_back({PriceManager::GetStorageMaxValue(l)});
    }
    return t;
}

Table StartTable(Range planets) {
    Table t = Named("start");
    for (int p = planets.first; p <= planets.last; ++p) {
        t.keys.push_back(Json{{"planet", p}});
        t.values.push_back(PriceManager::GetStartResources(p));
    }
    return t;
}

Table FactoryTable(Range levels) {
    // Only the plastic and iron factories take an input.
    Table t = Named("factory");
    for (ResourceType product : {ResourceType::plastic, ResourceType::iron}) {
        for (int l = levels.first; l <= levels.last; ++l) {
            t.keys.push_back(
                Json{{"product", ResourceName(static_cast<size_t>(product))}, {"level", l}});
            t.values.push_back(PriceManager::GetNeedResourcesForFactory(product, l));
        }
    }
    return t;
}

// Value columns of a table: for resource lists, the slots non-zero in some row (oil at least,
// so an all-free table still has a column), as (column name, slot) pairs.
std::vector<std::pair<std::string, size_t>> ValueColumns(const Table& t) {
    std::vector<std::pair<std::string, size_t>> cols;
    if (!t.resourceValues) {
        for (size_t i = 0; i < t.valueColumns.size(); ++i)
            cols.emplace_back(t.valueColumns[i], i);
        return cols;
    }
    // The longest list sets how many slots are examined, because rows need not be equally long.
    size_t width = 0;
    for (const auto& v : t.values)
        width = std::max(width, v.size());
    for (size_t slot = 0; slot < width; ++slot) {
        // A slot is judged over the whole table, so all rows share the same columns. Lists {0, 4}
        // and {0, 0, 7} give width 3 and keep slots 1 and 2, besides oil's. A different range can
        // therefore change which columns appear.
        bool used = slot == static_cast<size_t>(ResourceType::oil);
        for (const auto& v : t.values)
            used = used || (slot < v.size() && v[slot] != 0);
        if (used) cols.emplace_back(ResourceName(slot), slot);
    }
    return cols;
}

// Fills in 0 for a short list: slot 2 of {4, 0} reads as 0.
int Value(const std::vector<int>& v, size_t slot) {
    return slot < v.size() ? v[slot] : 0;
}

// Each table gets its own header, since key and value columns differ between tables, and a blank
// line separates it from the one before.
void WriteCsv(std::ostream& out, const std::vector<Table>& tables) {
    bool first = true;
    for (const Table& t : tables) {
        if (!first) out << "\n";
        first = false;
        auto cols = ValueColumns(t);
        out << "table";
        // front() needs at least one row, hence the guard.
        if (!t.keys.empty()) {
            for (const auto& [key, value] : t.keys.front().items())
                out << "," << key;
        }
        for (const auto& c : cols)
            out << "," << c.first;
        out << "\n";
        for (size_t r = 0; r < t.keys.size(); ++r) {
            out << t.name;
            for (const auto& [key, value] : t.keys[r].items()) {
                // dump() would put quotes around a string, so text is written bare and only
                // numbers go through dump(). Nothing is escaped, so kind and product names must
                // not contain a comma.
                out << "," << (value.is_string() ? value.get<std::string>() : value.dump());
            }
            for (const auto& c : cols)
                out << "," << Value(t.values[r], c.second);
            out << "\n";
        }
    }
}

// Puts the rows of all tables into one flat array, where the "table" member tells them apart. A
// resource that is zero throughout a table is absent from that table's rows.
void WriteJson(std::ostream& out, const std::vector<Table>& tables) {
    Json rows = Json::array();
    for (const Table& t : tables) {
        auto cols = ValueColumns(t);
        for (size_t r = 0; r < t.keys.size(); ++r) {
            // Keys and values share one object with "table", so a value column named like a key
            // would overwrite it.
            Json row = {{"table", t.name}};
            for (const auto& [key, value] : t.keys[r].items())
                row[key] = value;
            for (const auto& c : cols)
                row[c.first] = Value(t.values[r], c.second);
            rows.push_back(std::move(row));
        }
    }
    out << rows.dump(2) << "\n";
}

// Writes to stderr, keeping messages out of redirected table output, and returns the exit code so
// a caller can report and leave in one statement.
int Usage(const std::string& message) {
    std::cerr << "outpost economy: " << message << "\n";
    return kExitUsage;
}

int RunEconomy(const EconomyArgs& args) {
    std::optional<int> cohortNum = ParseCohort(args.cohort);
    if (!cohortNum) {
        return Usage("unknown cohort \"" + args.cohort + "\"; use one of: " + CohortChoices());
    }

    // The requested tables, in the order asked, each once.
    std::vector<std::string> wanted;
    std::stringstream list(args.table);
    // An empty piece, as in "cost,,lab", is reported as an unknown table, while a trailing comma
    // adds no piece.
    for (std::string name; std::getline(list, name, ',');) {
        std::vector<std::string> names;
        if (name == "all") {
            names.assign(std::begin(TABLE_NAMES), std::end(TABLE_NAMES));
        } else if (std::find(std::begin(TABLE_NAMES), std::end(TABLE_NAMES), name) !=
                   std::end(TABLE_NAMES)) {
            names.push_back(name);
        } else {
            return Usage("unknown table \"" + name +
                         "\"; use cost, rocket, lab, depot, storage, start, factory or all "
                         "(several separated by commas)");
        }
        for (const auto& n : names) {
            // Keeps the first mention: "rocket,all" prints rocket first, then the other six in
            // their usual order.
            if (std::find(wanted.begin(), wanted.end(), n) == wanted.end()) wanted.push_back(n);
        }
    }
    // Reached only when the list text is empty, since each piece read either adds a name or
    // returns.
    if (wanted.empty()) return Usage("no table given");

    struct NamedRange {
        const char* option;
        const std::string& text;
        Range range;
    };
    // The order matters: the results are picked out by index after the loop.
    NamedRange ranges[] = {{"--planets", args.planets, {}},
                           {"--levels", args.levels, {}},
                           {"--research", args.research, {}},
                           {"--videos", args.videos, {}}};
    // Every range is checked, even one that no requested table uses. The loop variable is a
    // reference so that the parsed range is stored in the array.
    for (NamedRange& r : ranges) {
        std::optional<Range> parsed = ParseRange(r.text);
        if (!parsed) {
            return Usage(std::string("malformed range ") + r.option + " \"" + r.text +
                         "\"; expected FIRST-LAST or a single number, 0 <= FIRST <= LAST <= " +
                         std::to_string(RANGE_MAX));
        }
        r.range = *parsed;
    }
    const Range planets = ranges[0].range, levels = ranges[1].range, research = ranges[2].range,
                videos = ranges[3].range;

    // A selector of our own, outside any scene: the cohort table stays the game's, and the
    // flags reach the prices explicitly, never through the global instance.
    CohortManager selector;
    // Must run before PriceCohort::From, which reads the cohortInfo of this selector.
    selector.RecalculateCohortInfo(*cohortNum);
    const PriceCohort cohort = PriceCohort::From(selector.cohortInfo);
    std::vector<Table> tables;
    for (const std::string& name : wanted) {
        if (name == "cost") tables.push_back(CostTable(cohort, levels));
        if (name == "rocket") tables.push_back(RocketTable(cohort, planets));
        if (name == "lab") tables.push_back(LabTable(cohort, research));
        if (name == "depot") tables.push_back(DepotTable(cohort, planets, videos));
        if (name == "storage") tables.push_back(StorageTable(levels));
        if (name == "start") tables.push_back(StartTable(planets));
        if (name == "factory") tables.push_back(FactoryTable(levels));
    }

    // The parse admits only "csv" and "json", so the other branch always means CSV.
    if (args.format == "json") {
        WriteJson(std::cout, tables);
    } else {
        WriteCsv(std::cout, tables);
    }
    // Flushing first brings a failed write, such as a full disk, into the stream state, which the
    // return then turns into exit code 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

// The options write into the record after this setup has returned, so it is held by a shared_ptr
// that the callback's copy keeps alive.
const bool registered = RegisterCommand([](CLI::App& parent, std::function<int()>& action) {
    auto args = std::make_shared<EconomyArgs>();
    CLI::App* cmd = parent.add_subcommand(
        "economy", "Print the price tables of a cohort (CSV or JSON), for game designers");
    // The default shown in the help is read from the bound field at this moment, so it follows the
    // initial values in EconomyArgs.
    cmd->add_option("--cohort", args->cohort,
                    "Cohort number 0-5 or label, e.g. AB3_faster_progression")
        ->capture_default_str();
    cmd->add_option("--table", args->table,
                    "cost, rocket, lab, depot, storage, start, factory or all; several "
                    "separated by commas")
        ->capture_default_str();
    cmd->add_option("--planets", args->planets,
                    "Planets FIRST-LAST (or one) for rocket, depot and start")
        ->capture_default_str();
    cmd->add_option("--levels", args->levels,
                    "Structure levels FIRST-LAST for cost, storage and factory")
        ->capture_default_str();
    cmd->add_option("--research", args->research,
                    "Research items already done, FIRST-LAST, for lab")
        ->capture_default_str();
    cmd->add_option("--videos", args->videos,
                    "Videos already watched on the planet, FIRST-LAST, for depot")
        ->capture_default_str();
    cmd->add_option("--format", args->format, "csv or json")
        ->check(CLI::IsMember({"csv", "json"}))
        ->capture_default_str();
    // Runs only when the subcommand was given. The stored action holds its own copy of the
    // pointer, while `action` is captured by reference and must outlive the parse.
    cmd->callback([args, &action] { action = [args] { return RunEconomy(*args); }; });
});

}  // namespace

}  // namespace outpost
