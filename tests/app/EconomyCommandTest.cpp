/*
 * Runs the economy subcommand and checks the tables it prints as CSV and as JSON, as well as its
 * refusal of bad arguments. Economy starts the process and returns the two output streams apart,
 * because the tables belong on standard output and the complaints on standard error. Lines then
 * cuts CSV text into rows for comparison, and Cheap supplies the cohort with which the game's own
 * PriceManager is asked for the same numbers.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/PriceManager.h"

using namespace outpost;

namespace {

struct EconomyRun {
    // Stays -1 when the process could not be started or did not end by a normal exit.
    int exitCode = -1;
    std::string out;  // standard output only: what a designer's script reads
    std::string err;
};

// Runs `outpost economy <args>`, keeping standard output and standard error apart.
EconomyRun Economy(const std::string& args) {
    // A writable array and not a pointer to a literal, because mkstemp replaces the X characters
    // in place. The descriptor is closed at once: only the name is needed, and the shell opens the
    // file again for the redirection.
    char errPath[] = "/tmp/outpost-economy-err-XXXXXX";
    int fd = mkstemp(errPath);
    if (fd >= 0) close(fd);
    std::string cmd =
        std::string("'") + OUTPOST_BINARY + "' economy " + args + " 2>'" + errPath + "'";
    EconomyRun r;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        // Reads to the end of the output before pclose, so a table larger than one buffer arrives
        // complete.
        while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
            r.out.append(buf.data(), n);
        int status = pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Read after pclose, when the process has ended and its messages are complete.
    std::ifstream err(errPath);
    std::stringstream ss;
    ss << err.rdbuf();
    r.err = ss.str();
    std::remove(errPath);
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    // A newline at the very end adds no extra row, while an empty line between two blocks is kept
    // as an empty string.
    for (std::string line; std::getline(ss, line);)
        lines.push_back(line);
    return lines;
}

PriceCohort Cheap() {
    PriceCohort c;
    c.CHEAP = true;
    return c;
}

TEST(EconomyCommandTest, RocketTableOfTheFasterProgressionCohort) {
    EconomyRun r = Economy("--cohort AB3_faster_progression --table rocket --planets 0-12");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = Lines(r.out);
    // One header line and thirteen planets, 0 to 12, which is why planet n is found at index n + 1
    // below.
    ASSERT_EQ(lines.size(), 14u) << r.out;
    // No iron in this cohort, so no iron column.
    EXPECT_EQ(lines[0], "table,planet,oil,plastic");
    EXPECT_EQ(lines[1], "rocket,0,12,0");
    EXPECT_EQ(lines[5], "rocket,4,152,96");
    EXPECT_EQ(lines[11], "rocket,10,2580,780");
    // Every row is what the game asks for on that planet.
    for (int planet = 0; planet <= 12; ++planet) {
        auto need = PriceManager::GetNeedRocketResources(planet, Cheap());
        EXPECT_EQ(lines[planet + 1], "rocket," + std::to_string(planet) + "," +
                                         std::to_string(need[0]) + "," + std::to_string(need[1]));
    }
    // The cohort number names the same cohort.
    EXPECT_EQ(Economy("--cohort 3 --table rocket --planets 0-12").out, r.out);
}

TEST(EconomyCommandTest, BadArgumentsAreUsageErrorsOnStandardError) {
    struct Case {
        const char* args;
        const char* mentioned;  // what the message must name
    };
    // The ranges cover a reversed one (5-2), one without an end (1-) and one whose end does not
    // fit into a 32-bit int (99999999999 is above 2147483647).
    const Case cases[] = {
        {"--cohort 6", "6"},
        {"--cohort AB9_nothing", "AB9_nothing"},
        {"--cohort control", "control"},
        {"--table prices", "prices"},
        {"--table rocket,,lab", "table"},
        {"--table rocket --planets 5-2", "5-2"},
        {"--table rocket --planets a-b", "a-b"},
        {"--table cost --levels -1", "-1"},
        {"--table lab --research 1-", "1-"},
        {"--table depot --videos 0-99999999999", "0-99999999999"},
        {"--format xml", "xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EconomyRun r = Economy(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // A script that reads standard output must not mistake a message for a table.
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.mentioned), std::string::npos) << r.err;
    }
}

TEST(EconomyCommandTest, JsonOfAllTablesIsAnArrayOfRowObjects) {
    EconomyRun r = Economy("--cohort AB1_new_resource_and_buildings --format json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With exceptions turned off, unreadable text gives a discarded value, so the assertion below
    // can print the output.
    nlohmann::json rows = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(rows.is_discarded()) << r.out;
    ASSERT_TRUE(rows.is_array());

    std::map<std::string, int> counts;
    for (const auto& row : rows) {
        ASSERT_TRUE(row.is_object());
        ASSERT_TRUE(row.contains("table"));
        ++counts[row["table"].get<std::string>()];
        // The row is const, and operator[] on a const object requires the key to exist. The table
        // name is therefore tested first, before columns that another table may lack.
        if (row["table"] == "rocket" && row["planet"] == 5) {
            EXPECT_EQ(row["oil"], 400);
            EXPECT_EQ(row["plastic"], 250);
            EXPECT_EQ(row["iron"], 80);
        }
        if (row["table"] == "cost" && row["kind"] == "rails") {
            EXPECT_EQ(row["oil"], 0);
            EXPECT_EQ(row["iron"], 5);
        }
        if (row["table"] == "storage" && row["level"] == 7) {
            EXPECT_EQ(row["capacity"], 100);
        }
    }
    // The default ranges: levels 0-10, planets 0-12, research 0-40, videos 0-3.
    const std::map<std::string, int> expected = {{"cost", 12 * 11},  {"rocket", 13},  {"lab", 41},
                                                 {"depot", 13 * 4},  {"storage", 11}, {"start", 13},
                                                 {"factory", 2 * 11}};
    // Comparing whole maps also catches a table that is missing or unexpected. The cost table, for
    // example, must have 12 * 11 = 132 rows.
    EXPECT_EQ(counts, expected);
}

TEST(EconomyCommandTest, CsvOfSeveralTablesPrintsOneHeadedBlockEach) {
    EconomyRun r = Economy("--table depot,storage --planets 1 --videos 0-1 --levels 6");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A single number such as `--planets 1` is a range of one. Two video counts give two depot
    // rows, and an empty line parts the blocks, each with its own header.
    const std::vector<std::string> expected = {
        "table,planet,videos,oil,plastic",
        "depot,1,0,30,15",
        "depot,1,1,40,24",
        "",
        "table,level,capacity",
        "storage,6,100",
    };
    EXPECT_EQ(Lines(r.out), expected);
}

}  // namespace
