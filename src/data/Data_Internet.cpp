/*
 * Moves the connectivity flag to and from JSON. Both writers and the reader spell out the same
 * key, and a change to one alone would break the round trip.
 */
#include "data/Data_Internet.h"

namespace outpost {

Json Data_Internet::ToJson() const {
    Json j = Json::object();
    j["hasInternetConnection"] = hasInternetConnection;
    return j;
}

void Data_Internet::WriteJson(std::string& out) const {
    out.clear();
    JsonWriter w(out);
    w.BeginObject();
    w.Key("hasInternetConnection");
    w.Bool(hasInternetConnection);
    w.EndObject();
}

Data_Internet Data_Internet::FromJson(const Json& j, RecordCheck& check) {
    Data_Internet r;
    ReadBool(j, "hasInternetConnection", r.hasInternetConnection, check);
    return r;
}

}  // namespace outpost
