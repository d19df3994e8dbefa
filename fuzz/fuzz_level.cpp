// The level content files, level.json and plans.json: any text is either refused with a
// message naming the file, or read into content and research plans without a crash.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Json.h"
#include "scene/BuildReport.h"
#include "scene/ComponentBinders.h"
#include "scene/LevelContent.h"
#include "scene/PlanFile.h"

namespace {

const std::string& Dir() {
    // Created once, on the first call. The process id in the name keeps fuzzers running side by
    // side from overwriting each other's level file.
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("outpost-fuzz-level-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace outpost;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // The block closes the stream, which flushes the text to disk before Load reads it.
        std::ofstream out(Dir() + "/" + LevelContent::LEVEL_FILE,
                          std::ios::binary | std::ios::trunc);
        out << text;
    }
    BuildReport report;
    auto content = LevelContent::Load(Dir(), ComponentBinders::Game(), report);
    if (!content && report.error.find(LevelContent::LEVEL_FILE) == std::string::npos) std::abort();
    if (content) {
        // The trees are thrown away: asking for each one is enough to expose a crash in a template
        // that loaded.
        for (const std::string& name : content->TemplateNames())
            (void)content->TemplateTree(name);
    }
    // The same text is tried as plans whether or not it passed as a level, so one input exercises
    // both readers.
    if (std::optional<Json> json = ParseJson(text)) {
        std::vector<std::string> problems;
        if (auto plans = ParsePlans(*json, "plans.json", problems)) {
            for (size_t cohort = 0; cohort < plans->size(); ++cohort)
                (void)PlanRuleProblems((*plans)[cohort], static_cast<int>(cohort));
        }
    }
    return 0;
}
