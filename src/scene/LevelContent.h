#pragma once

// One load of the level content: the parsed files, the object templates, the shared materials,
// the research plans and the objects the content names by id. The templates are built while
// the level plays (items, workers, couriers...), so the content lives as long as any template
// made from it: each template holds it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/LevelInfo.h"
#include "platform/Handle.h"
#include "platform/Json.h"
#include "platform/Material.h"
#include "platform/Scene.h"
#include "scene/BuildReport.h"

namespace outpost {

class ComponentBinders;

class LevelContent : public std::enable_shared_from_this<LevelContent> {
public:
    static constexpr const char* LEVEL_FILE = "level.json";

    // Reads `assetsDir`/level.json. On a missing or broken file the report's error names it and
    // the result is null. `binders` must outlive the content.
    static std::shared_ptr<LevelContent> Load(const std::string& assetsDir,
                                              const ComponentBinders& binders, BuildReport& report);

    const std::string& AssetsDir() const { return assetsDir_; }
    const Json& Level() const { return level_; }
    const ComponentBinders& Binders() const { return *binders_; }

    // The node tree of a template, or null.
    const Json* TemplateTree(const std::string& name) const;
    // The template built from that tree; null (after a warning) for an unknown name. Templates
    // are made on first use and shared while anything holds them.
    TemplateRef Template(const std::string& name, const std::string& where);
    // The template of that name if it is already made and still in use, else null; never
    // warns.
    TemplateRef KeptTemplate(const std::string& name) const;
    std::vector<std::string> TemplateNames() const;

    // The shared material of that name; null (after a warning) for an unknown name.
    MaterialRef MaterialNamed(const std::string& name, const std::string& where);
    // The material of that name, or null without a warning.
    MaterialRef FindMaterial(const std::string& name) const;

    // The research plans of a plans file (one per cohort), read once; null after a warning.
    const std::vector<LevelInfo>* Plans(const std::string& file, const std::string& where);

    // Objects of the built level by their content id.
    void RegisterId(const std::string& id, SceneObject* object, const std::string& where);
    SceneObject* ObjectWithId(const std::string& id) const;

    // While the level is built, warnings go to the report; afterwards (templates built during
    // play) each distinct one is printed once on standard error.
    void Warn(const std::string& line);
    void MissingComponent(const std::string& type);
    void SetReport(BuildReport* report) { report_ = report; }

    // Set by the builder: the ground rectangle of the level.
    Vector3 groundMin, groundMax;

private:
    LevelContent(std::string assetsDir, const ComponentBinders& binders)
        : assetsDir_(std::move(assetsDir)), binders_(&binders) {}

    bool Parse(Json level, BuildReport& report);

    std::string assetsDir_;
    const ComponentBinders* binders_;
    Json level_;
    std::map<std::string, Json> templateTrees_;
    std::map<std::string, std::weak_ptr<const ObjectTemplate>> templates_;
    std::map<std::string, MaterialRef> materials_;
    std::map<std::string, std::optional<std::vector<LevelInfo>>> plans_;
    std::map<std::string, Ref<SceneObject>> ids_;
    BuildReport* report_ = nullptr;
    std::vector<std::string> printed_;
};

// Reads a JSON file; on failure `error` names the file and the problem.
std::optional<Json> ReadJsonFile(const std::string& path, std::string& error);

}  // namespace outpost
