#pragma once

// Builds the level scene from the level content in an assets directory:
//
//   level.json   the ground, the shared materials, the object templates and the objects of the
//                level with their components (see NodeBuilder.h for the node format and
//                FieldReader.h for the field forms);
//   plans.json   the research plans per cohort (see PlanFile.h), named by the cohort selector.
//
// The objects are created inactive, their components and fields set, the references between
// them resolved, every template tried once (so its problems show now, not in the middle of
// play), and then the top-level objects are activated in file order: the components wake in
// that order, so the content lists the managers first (the tuning holder before everything
// that reads the cohort). Last, the walkable surface is built from the ground and the
// obstacles.

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/Scene.h"
#include "scene/BuildReport.h"

namespace outpost {

class ComponentBinders;

// Where the game finds its content unless told otherwise: the first of `assets` next to the
// executable, `share/outpost/assets` of the install prefix the executable sits in (found from
// the executable's place, so a moved installation still finds it, then the configured
// prefix), and the source tree's assets, that holds a level file. When none does, the source
// tree's path, so the message names a place.
std::string DefaultAssetsDir();

// Builds the level into `scene` (normally empty). A missing or broken level file creates
// nothing and names the file in the report's error; problems with single entries are warnings.
BuildReport BuildLevel(Scene& scene, const std::string& assetsDir);
BuildReport BuildLevel(Scene& scene, const std::string& assetsDir, const ComponentBinders& binders);

// Writes the report: the error, the warnings and the line of missing classes, one line each.
void PrintReport(const BuildReport& report, std::ostream& out);

// A scene builder (Scene::SetBuilder) that builds the level of `assetsDir` on every load of
// the scene and prints what the build reports on standard error. `onBuilt` (optional) sees
// each report.
std::function<void(Scene&)> LevelSceneBuilder(
    std::string assetsDir, std::function<void(const BuildReport&)> onBuilt = nullptr);

}  // namespace outpost
