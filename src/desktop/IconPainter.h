#pragma once

// Pictures for sprites and UI images, drawn from shapes rather than an atlas: the content names
// a picture by what it shows ("icon_oil", "hp_fill", "warning_storage", "panel_plate"...), and
// the painter picks the glyph from the words of the name. Names it does not know are plain
// panels in the image's colour, which is what backgrounds, bars and fills are.
//
// Like a picture multiplied by its tint, a glyph keeps its own colours under a white tint; a
// plate, frame or fill (which would be a white picture) takes a suitable colour of its own
// then, and the tint's colour when the game sets one.

#include <imgui.h>

#include <string>

namespace outpost {

class IconPainter {
public:
    enum class Glyph {
        Panel,
        Plate,
        Frame,
        Fill,
        Timer,
        Joystick,
        Puff,
        Oil,
        Plastic,
        Food,
        Iron,
        Coin,
        Warning,
        Full,
        Hungry,
        Heart,
        Lock,
        Video,
        Gear,
        Sound,
        Vibration,
        Off,
        Arrow,
        Star,
        Bolt,
        Person,
        Disc,
        Check,
        Cross,
        Rocket,
        Flask,
    };

    static Glyph Classify(const std::string& sprite);
    // Paints `glyph` into the rectangle (ImGui coordinates, y down), its own colours
    // multiplied by `tint`. Panels, plates, frames and fills fill the rectangle; the other
    // glyphs keep their aspect, centred. `amount` (0..1) is the share a timer shows.
    static void Paint(ImDrawList* draw, Glyph glyph, ImVec2 min, ImVec2 max, ImVec4 tint,
                      float amount = 1);
};

}  // namespace outpost
