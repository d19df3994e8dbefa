/*
 * Turns the textual paths of the content into objects and runs the queued second pass. A path is
 * split into steps, an optional id picks the starting object, and each further step moves to a
 * parent or child. The first step that fails gives a warning and null.
 */
#include "scene/BuildContext.h"

#include <cctype>

#include "scene/LevelContent.h"

namespace outpost {

namespace {

bool IsIndex(const std::string& step) {
    // Longer numbers name no child of any tree and would not fit the index.
    if (step.empty() || step.size() > 9) return false;
    // The cast matters: isdigit is undefined for the negative values a plain char can hold.
    for (char ch : step) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    }
    return true;
}

// Empty steps are dropped, so "a//b/" gives "a" and "b".
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> steps;
    std::string step;
    for (char ch : path) {
        if (ch == '/') {
            if (!step.empty()) steps.push_back(step);
            step.clear();
        } else {
            step += ch;
        }
    }
    if (!step.empty()) steps.push_back(step);
    return steps;
}

}  // namespace

void BuildContext::ResolveDeferred() {
    // By index: a step may queue more.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        // Moved out before the call, because a step that queues another can make the vector
        // reallocate and would destroy the function while it runs.
        auto step = std::move(deferred_[i]);
        step();
    }
    deferred_.clear();
}

SceneObject* BuildContext::Resolve(const std::string& path, SceneObject* from,
                                   const std::string& where) {
    std::vector<std::string> steps = Split(path);
    SceneObject* at = from;
    size_t first = 0;
    if (!path.empty() && path[0] == '#') {
        // Catches "#" alone and "#/x", where nothing follows the sign.
        if (steps.empty() || steps[0].size() < 2) {
            Warn(where, "reference \"" + path + "\" names no id");
            return nullptr;
        }
        const std::string id = steps[0].substr(1);
        at = content_.ObjectWithId(id);
        if (!at) {
            Warn(where, "reference \"" + path + "\": no object has the id \"" + id + "\"");
            return nullptr;
        }
        first = 1;
    }
    for (size_t i = first; i < steps.size() && at; ++i) {
        const std::string& step = steps[i];
        SceneObject* next = nullptr;
        if (step == ".") {
            next = at;
        } else if (step == "..") {
            next = at->Parent();
        } else if (IsIndex(step)) {
            // A step of digits is taken as an index, so a child named "2" cannot be reached by
            // name.
            next = at->Child(static_cast<size_t>(std::stoul(step)));
        } else {
            next = at->FindChild(step);
        }
        if (!next) {
            Warn(where, "reference \"" + path + "\": \"" + at->Name() + "\" has no " +
                            (step == ".." ? std::string("parent") : "child \"" + step + "\""));
            return nullptr;
        }
        at = next;
    }
    // Reached with null only when no starting object was given; an empty path returns the starting
    // object itself.
    if (!at) Warn(where, "reference \"" + path + "\" leads nowhere");
    return at;
}

void BuildContext::Warn(const std::string& where, const std::string& message) const {
    content_.Warn(file_ + ": " + where + ": " + message);
}

}  // namespace outpost
