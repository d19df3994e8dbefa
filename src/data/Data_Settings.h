#pragma once

// The tuning record: display, camera, colour and cohort settings that the hidden tuning panel
// edits while playing. Stored as JSON under "gs"; the members of the JSON object are the
// fields below, by these names and in this order. Many members are stored but read by nothing:
// they are part of the stored format and keep their defaults.

#include <string>

#include "data/RecordIo.h"
#include "platform/Json.h"
#include "platform/Math.h"

namespace outpost {

struct Data_Settings {
    // The tuning panel's ranges; a stored value outside is repaired on load (RecordIo.h).
    static constexpr IntRange CUSTOM_BACKPACK_SIZE_RANGE{0, 100};
    static constexpr IntRange CUSTOM_BACKPACK_COLUMN_RANGE{1, 100};

    int cohort = -1;
    // -1: no override, the platform's cohort is used.
    int cohortCustom = -1;
    // 0: the level-based capacity; n > 0: capacity 5 * n.
    int custom_backpack_size = 0;
    int custom_backpack_column = 10;
    bool debug_mode_showed = false;
    bool UI_resources = true;
    bool UI_level_name = true;
    bool UI_HP_bars = true;
    bool UI_food_warnings = true;
    bool UI_storage_warnings = true;
    bool UI_joystick = true;
    bool UI_sparks = true;
    bool ads = true;
    bool UI_building_lab = true;
    bool UI_building_rocket = true;
    bool UI_building_rocket_storage = true;
    bool UI_building_oil = true;
    bool UI_building_plastic = true;
    bool UI_building_run_panel_1 = true;
    bool UI_building_run_panel_2 = true;
    bool UI_building_run_panel_3 = true;
    bool UI_building_greenhouse = true;
    bool UI_building_solar_1 = true;
    bool UI_building_solar_2 = true;
    bool UI_building_courier1 = true;
    bool UI_building_courier2 = true;
    bool UI_building_courier3 = true;
    bool UI_building_conveyor = true;
    bool UI_building_rails = true;
    bool UI_cam_transitions = true;
    float cam_delta_pos_x = -10;
    float cam_delta_pos_y = 20;
    float cam_delta_pos_z = -17.4f;
    float cam_delta_rot_x = 40;
    float cam_delta_rot_y = 30;
    float cam_delta_rot_z = 0;
    float cam_size = 17;
    bool color_custom_ground = false;
    Color color_ground{68 / 255.0f, 83 / 255.0f, 89 / 255.0f, 1};
    Color color_player_suit{0.92f, 0.92f, 0.92f, 1};
    Color color_player_head{0, 0, 0, 1};
    Color color_player_boots{0.92f, 0.92f, 0.92f, 1};
    Color color_worker_suit{0.92f, 0.92f, 0.92f, 1};
    Color color_worker_head{0, 0, 0, 1};
    Color color_worker_boots{0.92f, 0.92f, 0.92f, 1};
    int skin_player = 0;
    int skin_worker = 0;
    Color color_level_1{0, 0, 0, 0};
    Color color_level_2{0, 0, 0, 0};
    Color color_level_3{0, 0, 0, 0};
    Color color_level_4{0, 0, 0, 0};
    Color color_level_5{0, 0, 0, 0};
    int backpack_add_slots = 0;
    int backpack_row_num = 10;
    int transport_num = 0;
    float speed_hp_damage = 0;
    float speed_courier = 0;
    float speed_run_panels = 1;
    float speed_solar = 1;
    float speed_plastic = 1;
    float speed_conveyor = 1;
    float speed_carriage = 1;
    float food_heals = 0;
    float food_appears_speed = 1;

    Json ToJson() const;
    // The text of ToJson() into `out`, replacing what it held (see Data_Progress::WriteJson).
    void WriteJson(std::string& out) const;
    // Reads a stored object over the defaults; see RecordIo.h for what happens to bad members.
    static Data_Settings FromJson(const Json& j, RecordCheck& check);

    bool operator==(const Data_Settings&) const = default;
};

}  // namespace outpost
