/*
 * Loads a level file into lookup tables and serves them for as long as templates may be built from
 * it. Load reads the JSON and Parse splits off the template trees and materials, keeping the whole
 * document for the ground and the objects. Templates and plan files are made or read on first
 * request and then cached, while ids are registered as nodes are applied. Problems that stop the
 * load go into the report's error; the rest pass through Warn, whose destination depends on
 * whether a report is attached.
 */
#include "scene/LevelContent.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "scene/BuildContext.h"
#include "scene/FieldReader.h"
#include "scene/NodeBuilder.h"
#include "scene/PlanFile.h"

namespace outpost {

namespace {

// A top-level member outside this set draws a warning but does not stop the load.
const std::set<std::string> LEVEL_KEYS = {"ground", "materials", "templates", "objects"};
const std::set<std::string> MATERIAL_KEYS = {"color", "texture", "transparent"};

// A leading underscore marks a remark in the content: "_todo" is skipped without an unknown-member
// warning, and a template or material so named is not loaded.
bool IsNote(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

std::string Join(const std::string& dir, const std::string& file) {
    return (std::filesystem::path(dir) / file).string();
}

}  // namespace

// Counts of 2 for Door and 1 for Lamp end the line with "have: Door (2), Lamp (1)". An empty
// result tells PrintReport to write no line.
std::string BuildReport::MissingComponentsLine() const {
    if (missingComponents.empty()) return "";
    std::string line = "skipped the entries naming classes this build does not have:";
    bool first = true;
    for (const auto& [type, count] : missingComponents) {
        line += (first ? " " : ", ") + type + " (" + std::to_string(count) + ")";
        first = false;
    }
    return line;
}

std::optional<Json> ReadJsonFile(const std::string& path, std::string& error) {
    std::error_code ec;
    // A directory of that name also counts as missing, and the error code keeps a failed check
    // from throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": missing (no such file)";
        return std::nullopt;
    }
    // Binary mode hands the parser the bytes as they are, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    std::optional<Json> json = ParseJson(text.str(), &problem);
    // The parser's message carries the line and column.
    if (!json) error = Printable(path) + ": not valid JSON (" + problem + ")";
    return json;
}

std::shared_ptr<LevelContent> LevelContent::Load(const std::string& assetsDir,
                                                 const ComponentBinders& binders,
                                                 BuildReport& report) {
    const std::string path = Join(assetsDir, LEVEL_FILE);
    std::optional<Json> level = ReadJsonFile(path, report.error);
    if (!level) return nullptr;
    // The constructor is private, which rules out make_shared. The content must still be owned by
    // a shared_ptr, because Template calls shared_from_this.
    std::shared_ptr<LevelContent> content(new LevelContent(assetsDir, binders));
    // Attached before Parse, which already warns through it. Only a pointer is kept, so the report
    // must stay alive until it is detached; BuildLevel does that before it returns.
    content->SetReport(&report);
    if (!content->Parse(std::move(*level), report)) return nullptr;
    return content;
}

// Fails only when the document is not an object or has no "objects" list. Any other fault is a
// warning, and the part concerned is left out or keeps its defaults.
bool LevelContent::Parse(Json level, BuildReport& report) {
    const std::string file = LEVEL_FILE;
    if (!level.is_object()) {
        report.error = Join(assetsDir_, file) + ": expected a JSON object";
        return false;
    }
    if (!level.contains("objects") || !level["objects"].is_array()) {
        report.error = Join(assetsDir_, file) + ": expected a list \"objects\"";
        return false;
    }
    for (auto it = level.begin(); it != level.end(); ++it) {
        if (!LEVEL_KEYS.count(it.key()) && !IsNote(it.key()))
            Warn(file + ": unknown member \"" + it.key() + "\"");
    }

    if (auto templates = level.find("templates"); templates != level.end()) {
        if (templates->is_object()) {
            for (auto it = templates->begin(); it != templates->end(); ++it) {
                if (IsNote(it.key())) continue;
                templateTrees_[it.key()] = it.value();
            }
        } else {
            Warn(file + ": \"templates\" must map names to nodes");
        }
    }

    if (auto materials = level.find("materials"); materials != level.end()) {
        if (materials->is_object()) {
            for (auto it = materials->begin(); it != materials->end(); ++it) {
                if (IsNote(it.key())) continue;
                const std::string where = file + ": materials/" + it.key();
                const Json& desc = it.value();
                auto material = std::make_shared<Material>();
                material->name = it.key();
                if (!desc.is_object()) {
                    Warn(where + ": must be an object");
                } else {
                    for (auto m = desc.begin(); m != desc.end(); ++m) {
                        if (!MATERIAL_KEYS.count(m.key()) && !IsNote(m.key()))
                            Warn(where + ": unknown member \"" + m.key() + "\"");
                    }
                    // Each member is checked by itself, so a wrong "color" keeps the default
                    // colour while a good "texture" beside it still applies.
                    if (desc.contains("color")) {
                        if (auto c = ReadColour(desc["color"])) {
                            material->color = *c;
                        } else {
                            Warn(where + ": \"color\" must be a colour");
                        }
                    }
                    if (desc.contains("texture")) {
                        if (desc["texture"].is_string()) {
                            material->texture = desc["texture"].get<std::string>();
                        } else {
                            Warn(where + ": \"texture\" must be a text");
                        }
                    }
                    if (desc.contains("transparent")) {
                        if (desc["transparent"].is_boolean()) {
                            material->transparent = desc["transparent"].get<bool>();
                        } else {
                            Warn(where + ": \"transparent\" must be true or false");
                        }
                    }
                }
                // Stored even when its description was malformed: fields naming it then get a
                // material with defaults, not a second warning about an unknown name.
                materials_[it.key()] = material;
            }
        } else {
            Warn(file + ": \"materials\" must map names to materials");
        }
    }

    // Moved only after the loops above have finished reading it. The template trees are copies and
    // do not depend on it.
    level_ = std::move(level);
    return true;
}

// The pointer leads into a map that only Parse fills, so it stays valid for the life of the
// content.
const Json* LevelContent::TemplateTree(const std::string& name) const {
    auto it = templateTrees_.find(name);
    return it == templateTrees_.end() ? nullptr : &it->second;
}

std::vector<std::string> LevelContent::TemplateNames() const {
    std::vector<std::string> names;
    for (const auto& [name, desc] : templateTrees_)
        names.push_back(name);
    return names;
}

TemplateRef LevelContent::Template(const std::string& name, const std::string& where) {
    if (auto it = templates_.find(name); it != templates_.end()) {
        // An entry whose template nobody holds any more has expired; it falls through, and the
        // template is made again and replaces it.
        if (TemplateRef shared = it->second.lock()) return shared;
    }
    if (!TemplateTree(name)) {
        Warn(where + ": no template named \"" + name + "\"");
        return nullptr;
    }
    auto tmpl = std::make_shared<ObjectTemplate>();
    tmpl->name = name;
    // The template keeps its content alive for as long as anything may build it; the content
    // only caches it weakly, so nothing holds itself.
    std::shared_ptr<LevelContent> self = shared_from_this();
    tmpl->build = [self, name](SceneObject& root) {
        // Each build gets a context of its own, so the references it defers are resolved before
        // the build returns.
        BuildContext ctx(root.GetScene(), *self, LEVEL_FILE);
        NodeBuilder nodes(ctx);
        // The look-up cannot fail: the name was found before the template was made, and the trees
        // do not change after Parse.
        nodes.BuildInto(root, self->templateTrees_.at(name), "templates/" + name);
        ctx.ResolveDeferred();
    };
    templates_[name] = tmpl;
    return tmpl;
}

TemplateRef LevelContent::KeptTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.lock();
}

MaterialRef LevelContent::FindMaterial(const std::string& name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

MaterialRef LevelContent::MaterialNamed(const std::string& name, const std::string& where) {
    auto it = materials_.find(name);
    if (it == materials_.end()) {
        Warn(where + ": no material named \"" + name + "\"");
        return nullptr;
    }
    return it->second;
}

const std::vector<LevelInfo>* LevelContent::Plans(const std::string& file,
                                                  const std::string& where) {
    // Failures are cached too. An unreadable file is stored as an empty optional, so it is warned
    // about once, with the place of the first caller, and later callers get null without another
    // read.
    auto it = plans_.find(file);
    if (it == plans_.end()) {
        std::optional<std::vector<LevelInfo>> plans;
        std::string error;
        if (std::optional<Json> json = ReadJsonFile(Join(assetsDir_, file), error)) {
            std::vector<std::string> problems;
            plans = ParsePlans(*json, file, problems);
            for (const std::string& p : problems)
                Warn(p);
        } else {
            Warn(where + ": " + error);
        }
        it = plans_.emplace(file, std::move(plans)).first;
    }
    // Later additions to the map do not move its entries, so callers may keep this pointer while
    // the content lives.
    return it->second ? &*it->second : nullptr;
}

void LevelContent::RegisterId(const std::string& id, SceneObject* object,
                              const std::string& where) {
    // Registering the same object again is harmless, and a second object cannot take an id while
    // the first still answers to it. Once the look-up gives null, the id passes to the next object
    // that registers it.
    if (SceneObject* other = ObjectWithId(id); other && other != object) {
        Warn(where + ": the id \"" + id + "\" is already used by \"" + other->Name() +
             "\"; the first keeps it");
        return;
    }
    ids_[id] = object;
}

SceneObject* LevelContent::ObjectWithId(const std::string& id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second.Get();
}

void LevelContent::Warn(const std::string& text) {
    // Names and members come from the asset files and end up on a terminal.
    const std::string line = Printable(text);
    // The report keeps each line, repeats included; the check for lines already seen applies only
    // to printing.
    if (report_) {
        report_->warnings.push_back(line);
        return;
    }
    for (const std::string& seen : printed_) {
        if (seen == line) return;
    }
    printed_.push_back(line);
    std::cerr << "outpost: " << line << "\n";
}

void LevelContent::MissingComponent(const std::string& type) {
    // During play the same entries were already counted when the level was built.
    if (report_) ++report_->missingComponents[type];
}

}  // namespace outpost
