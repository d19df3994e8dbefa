#include "presentation/UIManager.h"

#include <algorithm>
#include <functional>

#include "data/DataManager.h"
#include "data/Enums.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "platform/Ui.h"

#if __has_include("presentation/SparkCreator.h")
#include "presentation/SparkCreator.h"
#define OUTPOST_HAS_SPARK_CREATOR 1
#else
#define OUTPOST_HAS_SPARK_CREATOR 0
#endif

namespace outpost {

namespace {

constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);

void SetActive(const Ref<SceneObject>& ref, bool active) {
    if (SceneObject* o = ref.Get(); o && !o->IsDestroyed()) o->SetActive(active);
}

// Planet names are localised, so the title types and erases whole characters, never the
// bytes of one.
std::vector<std::string> Characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        size_t n = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 1;
        // A broken sequence still advances: each stray byte counts as one character.
        n = std::min(n, s.size() - i);
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                n = k;
                break;
            }
        }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string Join(const std::vector<std::string>& chars, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < chars.size(); ++i)
        out += chars[i];
    return out;
}

// Binds a control's action unless the level content has bound one already. The control may
// outlive the HUD (destroyed on its own), so it holds the HUD by weak reference.
void WireClick(const Ref<SceneObject>& ref, Ref<UIManager> hud,
               const std::function<void(UIManager&)>& action) {
    SceneObject* o = ref.Get();
    if (!o) return;
    auto run = [hud, action] {
        if (UIManager* ui = hud.Get(); ui && !ui->IsDestroyed()) action(*ui);
    };
    if (UiButton* b = o->GetComponent<UiButton>(); b && !b->onClick) b->onClick = run;
    if (UiToggle* t = o->GetComponent<UiToggle>(); t && !t->onValueChanged)
        t->onValueChanged = [run](bool) { run(); };
}

}  // namespace

void UIManager::Wake() {
    if (!instance) instance = this;

    ResourceTexts.clear();
    resourceInited.clear();
    if (SceneObject* counters = ResourcesTransform.Get()) {
        for (SceneObject* counter : counters->Children()) {
            SceneObject* number = counter->Child(1);
            ResourceTexts.push_back(number ? number->GetComponent<UiText>() : nullptr);
            resourceInited.push_back(false);
        }
    }
}

void UIManager::Start() {
    WireControls();
    SetUpLevelName();
    Recalculate_Debug_UI();

    GameSettings* gs = GameSettings::instance.Get();
    if (gs && gs->data.debug_mode_showed) SetActive(Debug_Button, true);

    if (const Data_Progress* progress = Progress()) {
        SetActive(Vibro_No_Image, !progress->vibro);
        SetActive(Sound_No_Image, !progress->music);
    }
}

void UIManager::WireControls() {
    WireClick(SettingsButton, this, [](UIManager& ui) { ui.SettingsOpen(true); });
    WireClick(SettingsCloseButton, this, [](UIManager& ui) { ui.SettingsOpen(false); });
    WireClick(Vibro_Panel, this, [](UIManager& ui) { ui.Vibro_Change(); });
    WireClick(Sound_Panel, this, [](UIManager& ui) { ui.Sound_Change(); });
}

void UIManager::RenderResources() {
    const Data_Progress* progress = Progress();
    SceneObject* counters = ResourcesTransform.Get();
    if (!progress || !counters) return;

    // Counters beyond the ones seen at wake, or beyond the record's slots, have nothing to show.
    const size_t count =
        std::min({counters->ChildCount(), resourceInited.size(), progress->resources.size()});
    for (size_t i = 0; i < count; ++i) {
        const int held = progress->resources[i];
        if (!resourceInited[i] && held > 0) resourceInited[i] = true;
        if (!resourceInited[i]) continue;
        SceneObject* counter = counters->Child(i);
        if (!counter->ActiveSelf()) counter->SetActive(true);
        if (UiText* text = ResourceTexts[i].Get()) text->text = std::to_string(held);
    }
}

void UIManager::SettingsOpen(bool open) {
    settingsOpened = open;
    SetActive(SettingsButton, !open);
    SetActive(SettingsPanel, open);
}

void UIManager::Vibro_Change() {
    Data_Progress* progress = Progress();
    if (!progress) return;
    progress->vibro = !progress->vibro;
    SetActive(Vibro_No_Image, !progress->vibro);
}

void UIManager::Sound_Change() {
    Data_Progress* progress = Progress();
    if (!progress) return;
    progress->music = !progress->music;
    SetActive(Sound_No_Image, !progress->music);
}

void UIManager::Recalculate_Debug_UI() {
    GameSettings* gs = GameSettings::instance.Get();
    if (!gs) return;
    const Data_Settings& settings = gs->data;
    GameManager* gm = GameManager::instance.Get();

    if (gm) {
        SetActive(gm->UI_JoyStick, settings.UI_joystick);
        SetActive(gm->UI_Resources_Panel, settings.UI_resources);
        for (const Ref<SceneObject>& bar : gm->HP_bars)
            SetActive(bar, settings.UI_HP_bars);
        for (const Ref<SceneObject>& warning : gm->FoodWarnings)
            SetActive(warning, settings.UI_food_warnings);
        for (const Ref<SceneObject>& warning : gm->StorageWarnings)
            SetActive(warning, settings.UI_storage_warnings);
#if OUTPOST_HAS_SPARK_CREATOR
        for (const Ref<SparkCreator>& emitter : gm->SparkCreators) {
            if (SparkCreator* s = emitter.Get()) s->SetEnabled(settings.UI_sparks);
        }
#endif
    }
    if (UiText* name = LevelText.Get()) SetActive(&name->Object(), settings.UI_level_name);
    // The title is gone once it has played.
    if (UiText* title = LevelText2.Get()) SetActive(&title->Object(), settings.UI_level_name);
    if (gm) SetActive(gm->UI_Rocket_storage, settings.UI_building_rocket_storage);
}

void UIManager::SetUpLevelName() {
    PriceManager* prices = PriceManager::instance.Get();
    if (UiText* name = LevelText.Get(); name && prices) name->text = prices->GetLevelName();

    const Data_Progress* progress = Progress();
    const int oilFactory = progress && static_cast<int>(progress->buildings.size()) > OIL_FACTORY
                               ? progress->buildings[OIL_FACTORY]
                               : 0;
    if (oilFactory <= 0) {
        StartRoutine(LevelTextAnim());
        return;
    }
    if (UiText* name = LevelText.Get()) name->color = Color{1, 1, 1, 1};
    if (UiText* title = LevelText2.Get()) GetScene().Destroy(&title->Object());
}

void UIManager::SetTitle(const std::string& text) const {
    if (UiText* title = LevelText2.Get(); title && !title->IsDestroyed()) title->text = text;
}

Routine UIManager::LevelTextAnim() {
    co_await Wait::Seconds(TITLE_LEAD_SECONDS);

    PriceManager* prices = PriceManager::instance.Get();
    const std::vector<std::string> chars = Characters(prices ? prices->GetLevelName() : "");
    const size_t length = chars.size();

    std::string shown;
    for (const std::string& c : chars) {
        shown += c;
        SetTitle(shown + TITLE_CURSOR);
        co_await Wait::Seconds(TITLE_CHAR_SECONDS);
    }

    for (int blink = 0; blink < TITLE_BLINKS; ++blink) {
        SetTitle(shown);
        co_await Wait::Seconds(TITLE_BLINK_SECONDS);
        SetTitle(shown + TITLE_BLINK_CURSOR);
        co_await Wait::Seconds(TITLE_BLINK_SECONDS);
    }

    // Down to the first character: the cursor never stands alone.
    for (size_t i = 0; i < length; ++i) {
        SetTitle(Join(chars, length - i) + TITLE_CURSOR);
        co_await Wait::Seconds(TITLE_CHAR_SECONDS);
    }

    if (UiText* title = LevelText2.Get()) GetScene().Destroy(&title->Object());
    co_await Wait::Seconds(TITLE_PAUSE_SECONDS);

    float t = 0;
    do {
        t += GetScene().GetTime().deltaTime;
        if (UiText* name = LevelText.Get()) name->color = Color{1, 1, 1, std::min(t, 1.0f)};
        co_await Wait::NextFrame();
    } while (t < 1);
    if (UiText* name = LevelText.Get()) name->color = Color{1, 1, 1, 1};
}

}  // namespace outpost
