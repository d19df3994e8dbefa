/*
 * Turns a touch script, either plain text lines or JSON, into the list of events a ScriptedInput
 * plays. LoadTouchScript reads the file and ParseTouchScript picks the format by the first
 * character that is not white space. Both parsers share PhaseNamed and CheckEvent, so the same
 * phases and ranges hold in either format. The first bad entry ends the parse with no events and a
 * message in `error`, to which each layer adds where it happened.
 */
#include "sim/TouchScript.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Json.h"

namespace outpost {

namespace {

std::optional<ScriptedInput::Phase> PhaseNamed(const std::string& name) {
    if (name == "down") return ScriptedInput::Phase::Down;
    if (name == "held") return ScriptedInput::Phase::Held;
    if (name == "up") return ScriptedInput::Phase::Up;
    return std::nullopt;
}

// Checks one event's values; "" when they are sound.
std::string CheckEvent(double time, double x, double y, TouchScreen screen) {
    // isfinite is needed beside the comparisons, since NaN is neither below 0 nor beyond the edge
    // and would slip past them. The far edges count as on the screen: x equal to the width is
    // accepted.
    if (!std::isfinite(time) || time < 0)
        return "the time must be a number of seconds, not below 0";
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x > screen.width ||
        y > screen.height) {
        std::ostringstream s;
        s << "the position must lie on the " << screen.width << " x " << screen.height << " screen";
        return s.str();
    }
    return "";
}

std::optional<double> ParseNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    std::istringstream in(word);
    double value;
    in >> value;
    // The whole word must be used up: "1.5" reaches the end of the stream and passes, while "1.5x"
    // stops at the x and is refused. Reaching the end alone does not make `!in` true, so the two
    // tests cover different failures.
    if (!in || !in.eof()) return std::nullopt;
    return value;
}

std::optional<std::vector<ScriptedInput::Event>> ParseText(const std::string& text,
                                                           TouchScreen screen, std::string& error) {
    std::vector<ScriptedInput::Event> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // Words read with >> are never empty, so w[0][0] exists once `w` has an entry. Only a # at
        // the start of the first word makes a comment: "0.5 down 100 200 # note" has six words and
        // is refused below.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (w.size() != 4) {
            error = at + "expected four values: time, phase (down, held or up), x, y";
            return std::nullopt;
        }
        auto time = ParseNumber(w[0]);
        auto phase = PhaseNamed(w[1]);
        auto x = ParseNumber(w[2]);
        auto y = ParseNumber(w[3]);
        if (!time || !x || !y) {
            error = at + "time, x and y must be numbers";
            return std::nullopt;
        }
        if (!phase) {
            error = at + "unknown phase \"" + Printable(w[1]) + "\" (down, held or up)";
            return std::nullopt;
        }
        if (std::string problem = CheckEvent(*time, *x, *y, screen); !problem.empty()) {
            error = at + problem;
            return std::nullopt;
        }
        // The range check ran on the doubles; narrowing to float comes after it. Events keep the
        // order of the file.
        events.push_back({*time, *phase, Vector2{static_cast<float>(*x), static_cast<float>(*y)}});
    }
    return events;
}

std::optional<std::vector<ScriptedInput::Event>> ParseJsonScript(const std::string& text,
                                                                 TouchScreen screen,
                                                                 std::string& error) {
    std::string syntax;
    std::optional<Json> json = ParseJson(text, &syntax);
    if (!json) {
        error = "not valid JSON (" + syntax + ")";
        return std::nullopt;
    }
    // Points into `json`, which has to stay alive while the events are read. Both a bare list and
    // an object holding it under "touches" end up here as the same list.
    const Json* list = &*json;
    if (json->is_object()) {
        auto it = json->find("touches");
        if (it == json->end()) {
            error = "expected a list of touch events, or an object with the list under \"touches\"";
            return std::nullopt;
        }
        list = &*it;
    }
    if (!list->is_array()) {
        error = "expected a list of touch events";
        return std::nullopt;
    }
    std::vector<ScriptedInput::Event> events;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        // Events are numbered from 0, as JSON indexes are, whereas the text format counts lines
        // from 1.
        const std::string at = "event " + std::to_string(i) + ": ";
        // Presence is settled before the lookups below, which rely on all four keys being there.
        if (!e.is_object() || !e.contains("time") || !e.contains("phase") || !e.contains("x") ||
            !e.contains("y")) {
            error = at + "expected an object with \"time\", \"phase\", \"x\" and \"y\"";
            return std::nullopt;
        }
        if (!e["time"].is_number() || !e["x"].is_number() || !e["y"].is_number()) {
            error = at + "time, x and y must be numbers";
            return std::nullopt;
        }
        std::optional<ScriptedInput::Phase> phase;
        // A phase that is not a string leaves `phase` empty, so it gets the same message as an
        // unknown name.
        if (e["phase"].is_string()) phase = PhaseNamed(e["phase"].get<std::string>());
        if (!phase) {
            error = at + "\"phase\" must be down, held or up";
            return std::nullopt;
        }
        const double time = e["time"].get<double>(), x = e["x"].get<double>(),
                     y = e["y"].get<double>();
        if (std::string problem = CheckEvent(time, x, y, screen); !problem.empty()) {
            error = at + problem;
            return std::nullopt;
        }
        events.push_back({time, *phase, Vector2{static_cast<float>(x), static_cast<float>(y)}});
    }
    return events;
}

}  // namespace

std::optional<std::vector<ScriptedInput::Event>> ParseTouchScript(const std::string& text,
                                                                  TouchScreen screen,
                                                                  std::string& error) {
    for (char ch : text) {
        // The cast matters because isspace is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (std::isspace(static_cast<unsigned char>(ch))) continue;
        if (ch == '[' || ch == '{') return ParseJsonScript(text, screen, error);
        break;
    }
    // Text that is empty or all white space also lands here and gives a valid, empty list of
    // events.
    return ParseText(text, screen, error);
}

std::optional<std::vector<ScriptedInput::Event>> LoadTouchScript(const std::string& path,
                                                                 TouchScreen screen,
                                                                 std::string& error) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // The error_code form reports a failed lookup as false instead of throwing. The regular-file
    // test also turns away directories, which some platforms let a stream open.
    if (!std::filesystem::is_regular_file(path, ec) || !in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file sets the fail state on `text`, but str() still returns "", so it parses as a
    // script without touches.
    text << in.rdbuf();
    auto events = ParseTouchScript(text.str(), screen, error);
    if (!events) error = Printable(path) + ": " + error;
    return events;
}

}  // namespace outpost
