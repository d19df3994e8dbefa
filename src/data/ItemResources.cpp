/*
 * Stores a list of resource counts as an object with one member, as a JSON tree or as text, and
 * reads it back with problems labelled by the caller's entry name.
 */
#include "data/ItemResources.h"

namespace outpost {

Json ItemResources::ToJson() const {
    Json j = Json::object();
    j["resources"] = resources;
    return j;
}

void ItemResources::WriteJson(JsonWriter& out) const {
    out.BeginObject();
    out.IntList("resources", resources);
    out.EndObject();
}

ItemResources ItemResources::FromJson(const Json& j, const std::string& name, RecordCheck& check) {
    ItemResources r;
    if (!j.is_object()) {
        check.damaged.push_back(name + ": not an object");
        return r;
    }
    // Collected apart so that each note can be prefixed with `name` before it joins the caller's.
    RecordCheck inner;
    ReadIntList(j, "resources", r.resources, inner);
    for (const auto& d : inner.damaged)
        check.damaged.push_back(name + "." + d);
    for (const auto& m : inner.missing)
        check.missing.push_back(name + "." + m);
    return r;
}

}  // namespace outpost
