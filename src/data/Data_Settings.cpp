/*
 * Converts the tuning record to a JSON object, to JSON text, and back from a JSON object. Each of
 * these three paths walks the one member list with its own visitor, whose overload for bool, int,
 * float or colour picks the conversion. Reading starts from a record of defaults, fills members by
 * name, and then pulls the backpack sizes, the camera size and some of the colours into range.
 * Problems found on the way are collected in the caller's RecordCheck.
 */
#include "data/Data_Settings.h"

namespace outpost {

namespace {

// Every member once, in stored order, so that writing and reading can never disagree on a name
// or a position.
template <typename Record, typename Visit>
void Members(Record& s, Visit&& visit) {
    // `Record` deduces as const when ToJson and WriteJson call this and as mutable from FromJson,
    // so the same lines hand out values to write and references to fill. A name given here is the
    // stored key; renaming it makes existing records lose that member.
    visit("cohort", s.cohort);
    visit("cohortCustom", s.cohortCustom);
    visit("custom_backpack_size", s.custom_backpack_size);
    visit("custom_backpack_column", s.custom_backpack_column);
    visit("debug_mode_showed", s.debug_mode_showed);
    visit("UI_resources", s.UI_resources);
    visit("UI_level_name", s.UI_level_name);
    visit("UI_HP_bars", s.UI_HP_bars);
    visit("UI_food_warnings", s.UI_food_warnings);
    visit("UI_storage_warnings", s.UI_storage_warnings);
    visit("UI_joystick", s.UI_joystick);
    visit("UI_sparks", s.UI_sparks);
    visit("ads", s.ads);
    visit("UI_building_lab", s.UI_building_lab);
    visit("UI_building_rocket", s.UI_building_rocket);
    visit("UI_building_rocket_storage", s.UI_building_rocket_storage);
    visit("UI_building_oil", s.UI_building_oil);
    visit("UI_building_plastic", s.UI_building_plastic);
    visit("UI_building_run_panel_1", s.UI_building_run_panel_1);
    visit("UI_building_run_panel_2", s.UI_building_run_panel_2);
    visit("UI_building_run_panel_3", s.UI_building_run_panel_3);
    visit("UI_building_greenhouse", s.UI_building_greenhouse);
    visit("UI_building_solar_1", s.UI_building_solar_1);
    visit("UI_building_solar_2", s.UI_building_solar_2);
    visit("UI_building_courier1", s.UI_building_courier1);
    visit("UI_building_courier2", s.UI_building_courier2);
    visit("UI_building_courier3", s.UI_building_courier3);
    visit("UI_building_conveyor", s.UI_building_conveyor);
    visit("UI_building_rails", s.UI_building_rails);
    visit("UI_cam_transitions", s.UI_cam_transitions);
    visit("cam_delta_pos_x", s.cam_delta_pos_x);
    visit("cam_delta_pos_y", s.cam_delta_pos_y);
    visit("cam_delta_pos_z", s.cam_delta_pos_z);
    visit("cam_delta_rot_x", s.cam_delta_rot_x);
    visit("cam_delta_rot_y", s.cam_delta_rot_y);
    visit("cam_delta_rot_z", s.cam_delta_rot_z);
    visit("cam_size", s.cam_size);
    // A bool despite its prefix, so the bool overload takes it; the colour it goes with is the
    // next member.
    visit("color_custom_ground", s.color_custom_ground);
    visit("color_ground", s.color_ground);
    visit("color_player_suit", s.color_player_suit);
    visit("color_player_head", s.color_player_head);
    visit("color_player_boots", s.color_player_boots);
    visit("color_worker_suit", s.color_worker_suit);
    visit("color_worker_head", s.color_worker_head);
    visit("color_worker_boots", s.color_worker_boots);
    visit("skin_player", s.skin_player);
    visit("skin_worker", s.skin_worker);
    visit("color_level_1", s.color_level_1);
    visit("color_level_2", s.color_level_2);
    visit("color_level_3", s.color_level_3);
    visit("color_level_4", s.color_level_4);
    visit("color_level_5", s.color_level_5);
    visit("backpack_add_slots", s.backpack_add_slots);
    visit("backpack_row_num", s.backpack_row_num);
    visit("transport_num", s.transport_num);
    visit("speed_hp_damage", s.speed_hp_damage);
    visit("speed_courier", s.speed_courier);
    visit("speed_run_panels", s.speed_run_panels);
    visit("speed_solar", s.speed_solar);
    visit("speed_plastic", s.speed_plastic);
    visit("speed_conveyor", s.speed_conveyor);
    visit("speed_carriage", s.speed_carriage);
    visit("food_heals", s.food_heals);
    visit("food_appears_speed", s.food_appears_speed);
}

// Overloads match the member types exactly. Without the bool one, a bool would convert to int and
// be stored as a number. A member of a new type needs an overload in all three visitors.
struct Writer {
    Json& j;
    void operator()(const char* name, bool v) { j[name] = v; }
    void operator()(const char* name, int v) { j[name] = v; }
    void operator()(const char* name, float v) { j[name] = FloatJson(v); }
    void operator()(const char* name, const Color& v) { j[name] = ColorJson(v); }
};

// Streams the members instead of building a tree, so the text follows the visiting order. Each
// overload must write the key first and then exactly one value.
struct TextWriter {
    JsonWriter& w;
    void operator()(const char* name, bool v) {
        w.Key(name);
        w.Bool(v);
    }
    void operator()(const char* name, int v) {
        w.Key(name);
        w.Int(v);
    }
    void operator()(const char* name, float v) {
        w.Key(name);
        w.Float(v);
    }
    void operator()(const char* name, const Color& v) {
        w.Key(name);
        WriteColor(w, v);
    }
};

// Takes mutable references, so nothing converts implicitly: a member type without its own overload
// fails to compile. Members are looked up by key, so their order in the stored object does not
// matter.
struct Reader {
    const Json& j;
    RecordCheck& check;
    void operator()(const char* name, bool& v) { ReadBool(j, name, v, check); }
    void operator()(const char* name, int& v) { ReadInt(j, name, v, check); }
    void operator()(const char* name, float& v) { ReadFloat(j, name, v, check); }
    void operator()(const char* name, Color& v) { ReadColor(j, name, v, check); }
};

}  // namespace

Json Data_Settings::ToJson() const {
    Json j = Json::object();
    // The visitor is a temporary, but it holds a reference to `j`, so the members land in the
    // object returned below.
    Members(*this, Writer{j});
    return j;
}

void Data_Settings::WriteJson(std::string& out) const {
    // JsonWriter is given the caller's string, so old text has to go first or the new object would
    // follow it.
    out.clear();
    JsonWriter w(out);
    w.BeginObject();
    Members(*this, TextWriter{w});
    w.EndObject();
}

Data_Settings Data_Settings::FromJson(const Json& j, RecordCheck& check) {
    Data_Settings s;
    // Fills `s` before the range checks below, which work on the values just read.
    Members(s, Reader{j, check});
    // The panel keeps these in its ranges; a stored value outside would size a backpack nobody
    // can fill or a camera that shows nothing. An unknown cohort number already means the
    // default cohort to the cohort selector, which keeps what was stored.
    ClampInt("custom_backpack_size", s.custom_backpack_size, CUSTOM_BACKPACK_SIZE_RANGE, check);
    ClampInt("custom_backpack_column", s.custom_backpack_column, CUSTOM_BACKPACK_COLUMN_RANGE,
             check);
    ClampFloat("cam_size", s.cam_size, 1.0f, 40.0f, check);
    // The list holds pointers into `s`, so clamping a channel changes the record itself.
    for (auto [name, colour] : std::initializer_list<std::pair<const char*, Color*>>{
             {"color_ground", &s.color_ground},
             {"color_player_suit", &s.color_player_suit},
             {"color_player_head", &s.color_player_head},
             {"color_player_boots", &s.color_player_boots},
             {"color_worker_suit", &s.color_worker_suit},
             {"color_worker_head", &s.color_worker_head},
             {"color_worker_boots", &s.color_worker_boots}}) {
        // A separate check per colour folds its channel notes into one: a colour with both r and g
        // out of range adds a single entry to `check`, not two.
        RecordCheck one;
        for (float* channel : {&colour->r, &colour->g, &colour->b, &colour->a})
            ClampFloat(name, *channel, 0.0f, 1.0f, one);
        if (one.Damaged()) check.damaged.push_back(std::string(name) + ": channels out of 0..1");
    }
    return s;
}

}  // namespace outpost
