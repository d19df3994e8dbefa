/*
 * Turns an assets directory into a populated scene. BuildLevel loads the content, hands the ground
 * to navigation and physics, creates the nodes asleep, resolves the references they deferred and
 * tries the templates; then it activates the roots and builds the walkable surface. These steps
 * share one LevelContent and one report, which collects the warnings until it is detached just
 * before activation. LevelSceneBuilder wraps the same path in a callable for repeated scene loads.
 */
#include "scene/LevelBuilder.h"

#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/Host.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "scene/BuildContext.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "scene/LevelContent.h"
#include "scene/NodeBuilder.h"

namespace outpost {

namespace {

// Stores both corners or neither. BuildLevel later compares their x values to decide whether there
// is a surface to build.
void SetGround(Scene& scene, LevelContent& content) {
    const Json& level = content.Level();
    auto ground = level.find("ground");
    if (ground == level.end()) {
        content.Warn(std::string(LevelContent::LEVEL_FILE) +
                     ": no \"ground\"; the level has no walkable surface");
        return;
    }
    std::optional<Vector3> min, max;
    if (ground->is_object()) {
        if (ground->contains("min")) min = ReadVector3((*ground)["min"]);
        if (ground->contains("max")) max = ReadVector3((*ground)["max"]);
    }
    // Only x and z need an extent: [0, 0, 0] to [10, 0, 10] is accepted although it is flat, while
    // [0, 0, 0] to [10, 5, 0] is refused because z has none.
    if (!min || !max || min->x >= max->x || min->z >= max->z) {
        content.Warn(std::string(LevelContent::LEVEL_FILE) +
                     ": \"ground\" must be {\"min\": [x, y, z], \"max\": [x, y, z]} with min "
                     "below max; the level has no walkable surface");
        return;
    }
    content.groundMin = *min;
    content.groundMax = *max;
    scene.Nav().SetGround(*min, *max);
    scene.Physics().groundHeight = min->y;
}

// Builds every template once, inside an inactive holder of a scene of its own, so their
// problems are reported with the level's and nothing of them wakes or stays.
void TryTemplates(Scene& scene, LevelContent& content) {
    Scene scratch(scene.Svc());
    SceneObject* holder = scratch.CreateObject("template check");
    holder->SetActive(false);
    for (const std::string& name : content.TemplateNames()) {
        // This reference lasts one turn of the loop. The content caches templates weakly, so one
        // that nothing else holds is made again on its next use.
        TemplateRef tmpl = content.Template(name, LevelContent::LEVEL_FILE);
        if (!tmpl) continue;
        SceneObject* root = scratch.CreateObject(name, holder);
        tmpl->build(*root);
    }
}

}  // namespace

std::string DefaultAssetsDir() {
    std::vector<std::filesystem::path> places;
    const std::string exeDir = ExecutableDirectory();
    if (!exeDir.empty()) {
        places.push_back(std::filesystem::path(exeDir) / "assets");
        // An executable in /usr/bin looks in /usr/share/outpost/assets.
        places.push_back(std::filesystem::path(exeDir).parent_path() / "share" / "outpost" /
                         "assets");
    }
#ifdef OUTPOST_INSTALL_ASSETS
    places.push_back(OUTPOST_INSTALL_ASSETS);
#endif
#ifdef OUTPOST_SOURCE_ASSETS
    places.push_back(OUTPOST_SOURCE_ASSETS);
#endif
    for (const std::filesystem::path& place : places) {
        // With an error code, a place that cannot be examined counts as one without a level file
        // instead of throwing and ending the search.
        std::error_code error;
        if (std::filesystem::is_regular_file(place / LevelContent::LEVEL_FILE, error))
            return place.string();
    }
#ifdef OUTPOST_SOURCE_ASSETS
    return OUTPOST_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

BuildReport BuildLevel(Scene& scene, const std::string& assetsDir) {
    return BuildLevel(scene, assetsDir, ComponentBinders::Game());
}

BuildReport BuildLevel(Scene& scene, const std::string& assetsDir,
                       const ComponentBinders& binders) {
    BuildReport report;
    std::shared_ptr<LevelContent> content = LevelContent::Load(assetsDir, binders, report);
    if (!content) return report;

    SetGround(scene, *content);

    BuildContext ctx(scene, *content, LevelContent::LEVEL_FILE);
    NodeBuilder nodes(ctx);
    // Parse refuses a level without an "objects" list, so the member exists here and is an array.
    const Json& objects = content->Level()["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        nodes.Build(objects[i], nullptr, "objects[" + std::to_string(i) + "]");
    // Runs once all level objects exist, so a path may name an object listed later in the file,
    // and before activation, so components wake with their references set.
    ctx.ResolveDeferred();
    TryTemplates(scene, *content);

    // From here on the content only builds templates during play; their warnings (already
    // reported once above) would only repeat.
    content->SetReport(nullptr);
    // Activating one root can run component code that affects the others, so each is checked again
    // just before its turn.
    for (const NodeBuilder::Root& root : nodes.Roots()) {
        if (root.active && !root.object->IsDestroyed()) root.object->SetActive(true);
    }
    // A refused ground was already warned about and is passed over here. The warning goes straight
    // into the report because the content no longer has one.
    if (content->groundMax.x > content->groundMin.x && !scene.Nav().Build())
        report.warnings.push_back(std::string(LevelContent::LEVEL_FILE) +
                                  ": the walkable surface could not be built");
    return report;
}

void PrintReport(const BuildReport& report, std::ostream& out) {
    if (!report.error.empty()) out << "outpost: " << report.error << "\n";
    for (const std::string& w : report.warnings)
        out << "outpost: " << w << "\n";
    if (std::string line = report.MissingComponentsLine(); !line.empty())
        out << "outpost: " << LevelContent::LEVEL_FILE << ": " << line << "\n";
}

std::function<void(Scene&)> LevelSceneBuilder(std::string assetsDir,
                                              std::function<void(const BuildReport&)> onBuilt) {
    // The directory and the callback are held by value, so the callable can run on later loads;
    // each run reads the files anew into its own content and report.
    return [assetsDir = std::move(assetsDir), onBuilt = std::move(onBuilt)](Scene& scene) {
        BuildReport report = BuildLevel(scene, assetsDir);
        PrintReport(report, std::cerr);
        if (onBuilt) onBuilt(report);
    };
}

}  // namespace outpost
