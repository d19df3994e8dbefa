/*
 * These tests push JSON through the platform helpers in both directions: text is parsed to values
 * and dumped again, colours become records and come back, and single members are read into typed
 * variables. Parsing yields an optional, so each test checks it before using the value. The
 * streaming writer is tested apart from the value type, by comparing the exact text it appends to
 * a string. The last test covers the helper that makes arbitrary bytes fit to show.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/Json.h"

namespace outpost {
namespace {

TEST(ParseJson, BrokenTextGivesNothing) {
    // Besides empty and cut-off text, the list holds near misses: a trailing comma, an extra
    // closing brace after a complete value, and NaN, which JSON has no literal for.
    const std::string cases[] = {
        "",
        "   ",
        "{",
        R"({"level":})",
        "[1,]",
        R"({"a":1}})",
        "tru",
        R"("unterminated)",
        "NaN",
        "\xff\xfe",
        std::string(100000, '['),  // a damaged save must not exhaust the stack
    };
    for (const std::string& text : cases) {
        // The message is cut to 20 characters so that a failure of the 100000-bracket case stays
        // readable.
        EXPECT_FALSE(ParseJson(text).has_value()) << text.substr(0, 20);
    }
}

TEST(ParseJson, KeepsMemberOrderThroughARoundTrip) {
    // The names are deliberately out of alphabetical order, so a container that sorts its keys
    // would fail. The text has no spaces because the dump is compared character for character.
    const std::string text = R"({"zeta":1,"alpha":[3,2,1],"mid":{"y":true,"b":null},"a":"x"})";
    auto parsed = ParseJson(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(DumpJson(*parsed), text);
}

TEST(DumpJson, WritesMembersInInsertionOrderCompactly) {
    Json j = Json::object();
    j["version"] = 2;
    j["name"] = "Level 1";
    // 0.5 is exact in binary, so it prints the same whether held as float or double. Values where
    // the two differ are left to the colour tests.
    j["amount"] = 0.5f;
    j["list"] = {3, 1, 2};
    EXPECT_EQ(DumpJson(j), R"({"version":2,"name":"Level 1","amount":0.5,"list":[3,1,2]})");
}

TEST(DumpJson, InvalidUtf8DoesNotStopTheWrite) {
    // The byte 0xff never occurs in valid UTF-8. The test fixes only that the dump succeeds and
    // parses again, not what stands in for the bad byte.
    Json j = {{"text", std::string("bad \xff byte")}};
    std::string out;
    EXPECT_NO_THROW(out = DumpJson(j));
    EXPECT_TRUE(ParseJson(out).has_value()) << out;
}

TEST(ColorJson, WritesFloatsAsShortNumbers) {
    // The tuning record's default ground colour: 68/255, 83/255, 89/255.
    Color ground{68 / 255.0f, 83 / 255.0f, 89 / 255.0f, 1};
    // Each channel needs just enough digits to identify its float. Widened to double, 68/255 would
    // print as about 0.26666668057 with more digits behind it.
    EXPECT_EQ(DumpJson(ColorToJson(ground)),
              R"({"r":0.26666668,"g":0.3254902,"b":0.34901962,"a":1.0})");
    EXPECT_EQ(DumpJson(ColorToJson({0.92f, 0, 0.92f, 1})),
              R"({"r":0.92,"g":0.0,"b":0.92,"a":1.0})");
}

TEST(ColorJson, RoundTripsExactly) {
    // The cases include channels outside 0 to 1 and values near both ends of the normal float
    // range, so clamping or rounding to a few decimals on the way would fail.
    const Color cases[] = {
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        {68 / 255.0f, 83 / 255.0f, 89 / 255.0f, 1},
        {1 / 3.0f, 2 / 3.0f, 1e-7f, 0.999999f},
        {-0.5f, 2.5f, 3.4e38f, 1.17549435e-38f},
    };
    for (const Color& c : cases) {
        auto parsed = ParseJson(DumpJson(ColorToJson(c)));
        ASSERT_TRUE(parsed.has_value());
        Color back = ColorFromJson(*parsed);
        EXPECT_EQ(back, c) << DumpJson(ColorToJson(c));
    }
}

// The fallback applies to each channel separately: {"r":1} takes r and keeps 0.2, 0.3 and 0.4 for
// the rest. Strings and booleans are not converted to numbers, and a root that is no object gives
// the whole fallback.
TEST(ColorJson, MissingOrWrongMembersKeepTheFallback) {
    const Color fallback{0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        const char* json;
        Color expected;
    };
    const Case cases[] = {
        {R"({"r":1,"g":0.5,"b":0,"a":1})", {1, 0.5f, 0, 1}},
        {R"({"r":1})", {1, 0.2f, 0.3f, 0.4f}},
        {R"({"r":"1","g":null,"b":true,"a":[1]})", fallback},
        {R"({})", fallback},
        {R"([1,0,0,1])", fallback},
        {R"("red")", fallback},
    };
    for (const Case& c : cases) {
        auto parsed = ParseJson(c.json);
        ASSERT_TRUE(parsed.has_value()) << c.json;
        EXPECT_EQ(ColorFromJson(*parsed, fallback), c.expected) << c.json;
    }
}

TEST(ReadMember, TakesOnlyCompatibleValues) {
    auto record = ParseJson(R"({"level":3,"music":true,"name":"x","hp":0.5,"list":[1,2]})");
    ASSERT_TRUE(record.has_value());

    // It starts at -1 so that the 3 can only have come from the record.
    int level = -1;
    EXPECT_TRUE(ReadMember(*record, "level", level));
    EXPECT_EQ(level, 3);

    bool flag = false;
    EXPECT_TRUE(ReadMember(*record, "music", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ReadMember(*record, "level", flag));  // a number is no bool

    // One variable goes through three refused reads, and the check for 7 afterwards shows that
    // none of them wrote to it.
    int wrong = 7;
    EXPECT_FALSE(ReadMember(*record, "music", wrong));  // a bool is no number
    EXPECT_FALSE(ReadMember(*record, "name", wrong));
    EXPECT_FALSE(ReadMember(*record, "missing", wrong));
    EXPECT_EQ(wrong, 7);

    std::vector<int> list;
    EXPECT_TRUE(ReadMember(*record, "list", list));
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
    std::string text = "kept";
    EXPECT_FALSE(ReadMember(*record, "list", text));
    EXPECT_EQ(text, "kept");

    // A value that is no object has no members to look up, so the read must answer false instead
    // of throwing.
    EXPECT_FALSE(ReadMember(Json::array({1}), "level", level));
}

// Builds the openings, then the inner text, then as many closings: depth 2 with brackets gives
// [[]]. Object openings end in a colon and therefore need an inner value to be valid JSON.
std::string Nested(int depth, const std::string& open, const std::string& close,
                   const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

TEST(ParseJson, NestingIsLimitedWhileParsing) {
    // Lists and objects count toward one limit: one list around 255 objects makes 256 levels, and
    // so do 128 pairs of a list and an object. One level more is refused.
    const struct {
        const char* name;
        std::string text;
        bool parses;
        // A part of the expected error message, looked at only when parsing should fail.
        const char* problem;
    } cases[] = {
        {"lists 256 deep", Nested(256, "[", "]"), true, ""},
        {"objects 256 deep", "[" + Nested(255, "{\"a\":", "}", "1") + "]", true, ""},
        {"lists 257 deep", Nested(257, "[", "]"), false, "nested deeper than 256 levels"},
        {"lists and objects 256 deep", Nested(128, "[{\"k\":", "}]", "1"), true, ""},
        // The shape that used to overflow the stack: a deep member with one after it.
        {"a deep member before another", "{\"a\":" + Nested(100000, "[", "]") + ",\"b\":1}", false,
         "nested deeper than 256 levels"},
        {"deep objects in a list", "[" + Nested(60000, "{\"a\":", "}", "1") + ",1]", false,
         "nested deeper than 256 levels"},
        {"a number past double range", R"({"size": 1e400})", false, "1e400"},
        {"broken syntax names the place", "{\n\"a\": ]", false, "line 2"},
    };
    for (const auto& c : cases) {
        // The short name identifies the row, since the text itself can run to hundreds of
        // thousands of characters.
        SCOPED_TRACE(c.name);
        std::string error;
        std::optional<Json> json = ParseJson(c.text, &error);
        EXPECT_EQ(json.has_value(), c.parses) << error;
        if (!c.parses) {
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        }
    }
}

TEST(JsonWriter, FloatsTakeTheFormTheLibraryDumpsThem) {
    // Whole numbers keep a ".0", and very large or small ones switch to an exponent of at least
    // two digits. 123456789 prints as 123456792 because floats of that size lie 8 apart. NaN and
    // infinity become null, as JSON has no number for them.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.92f, "0.92"},
        {100.0f, "100.0"},
        {-12.5f, "-12.5"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {1 / 3.0f, "0.33333334"},
        {0.00025f, "0.00025"},
        {1e-5f, "1e-05"},
        {1e15f, "1e+15"},
        {123456789.0f, "123456792.0"},
        {3.4028235e38f, "3.4028235e+38"},
        {1.17549435e-38f, "1.1754944e-38"},
        {1e-45f, "1e-45"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        // A new string and writer for each row keep the result independent of the row before.
        std::string out;
        JsonWriter w(out);
        w.Float(c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(JsonWriter, PlacesSeparatorsAndRepeatsNoStaleNumber) {
    // A run of one value, then values that compare equal to it or to themselves differently.
    std::string out = "kept:";
    JsonWriter w(out);
    w.BeginObject();
    w.Key("a");
    w.BeginArray();
    // 0.0 and -0.0 compare equal but print differently, so reusing the last number's text after a
    // plain == would lose the sign. The final 80 returns after other values have been written.
    for (float v : {80.0f, 80.0f, 0.0f, -0.0f, -0.0f, 0.5f, 80.0f})
        w.Float(v);
    w.EndArray();
    w.Key("b");
    w.BeginArray();
    // An empty list must still leave the writer ready to put a comma before the next key.
    w.EndArray();
    w.Key("c");
    w.BeginArray();
    w.BeginObject();
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    w.IntList("d", {0, -1, 9, 10, 2147483647, -2147483647 - 1});
    w.EndObject();
    w.BeginObject();
    w.EndObject();
    w.EndArray();
    w.BoolList("e", {true, false});
    w.FloatList("f", {});
    w.EndObject();
    EXPECT_EQ(out,
              "kept:"
              R"({"a":[80.0,80.0,0.0,-0.0,-0.0,0.5,80.0],"b":[],)"
              R"("c":[{"d":[0,-1,9,10,2147483647,-2147483648]},{}],"e":[true,false],"f":[]})");
}

TEST(Printable, EscapesWhatWouldSteerATerminal) {
    // Well-formed UTF-8 such as \xc3\xa9 passes unchanged, while bad bytes are escaped one by one.
    // \xc2\x9b is well formed but encodes a control character, so it is escaped too. \xed\xa0\x80
    // would encode a surrogate, which UTF-8 forbids. The NUL case passes its length, or the string
    // would end at the NUL.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text, \xc3\xa9t\xc3\xa9", "plain text, \xc3\xa9t\xc3\xa9"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line\nnext\ttab\r", "line\\nnext\\ttab\\r"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},
        {"cut \xc3", "cut \\xc3"},
        {"stray \xff\xfe", "stray \\xff\\xfe"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(c.text), c.shown);
}

}  // namespace
}  // namespace outpost
