#pragma once

// What building the level content had to say: the problems that stopped it, the warnings about
// entries it skipped or fixed up, and the component classes the content names but this build
// does not have yet (the content may run ahead of the code).

#include <map>
#include <string>
#include <vector>

namespace outpost {

struct BuildReport {
    // Empty when the level was built. Otherwise the one problem that stopped it (a missing or
    // broken file, named in the text); nothing was created then.
    std::string error;
    // One line each, naming the file and the node.
    std::vector<std::string> warnings;
    // Component class -> number of entries skipped because this build has no such class: its
    // components, and the fields referring to components of it.
    std::map<std::string, int> missingComponents;

    bool Built() const { return error.empty(); }
    // One line listing the missing classes, or "" when there are none.
    std::string MissingComponentsLine() const;
};

}  // namespace outpost
