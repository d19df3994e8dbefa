/*
 * Runs a game session in an SDL window, with OpenGL for the world and ImGui for the HUD. Run opens
 * the window first, then creates the input, audio and ad services, moves them into the session and
 * enters the loop. A turn of the loop takes the events, steers, plays scripted touches and
 * advances the session by one step; the scene's onRender callback draws the picture and the loop
 * swaps it in. Mouse, finger, script and stick share one hold on the pointer, so only one of them
 * steers at a time.
 */
#include "desktop/DesktopApp.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "desktop/AdOverlay.h"
#include "desktop/CameraView.h"
#include "desktop/IconPainter.h"
#include "desktop/PixelStats.h"
#include "desktop/SceneDrawList.h"
#include "desktop/SceneRenderer.h"
#include "desktop/Screenshot.h"
#include "desktop/SdlAudio.h"
#include "desktop/SdlHaptics.h"
#include "desktop/SdlInput.h"
#include "desktop/SiteHint.h"
#include "desktop/StickSteer.h"
#include "desktop/TuningPanelWindow.h"
#include "desktop/UiOverlay.h"
#include "desktop/WindowIcon.h"
#include "logistics/PlayerController.h"
#include "platform/Camera.h"
#include "platform/Ui.h"
#include "presentation/AudioManager.h"
#include "presentation/UIManager.h"

namespace outpost {

// Both numbers must fill their side of the first x completely: "1280x720" gives 1280 and 720,
// while "1280x720p", "x720" and "800x600x2" fail. Sides from 64 to 16384 are accepted, bounds
// included. On failure width and height keep their old values.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto a = std::from_chars(begin, begin + x, w);
    auto b = std::from_chars(begin + x + 1, end, h);
    if (a.ec != std::errc() || a.ptr != begin + x || b.ec != std::errc() || b.ptr != end)
        return false;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// Fonts searched for the HUD; ImGui's own font (scaled) when none is installed.
const char* const FONT_FILES[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
};

// Where the default camera looks from when the scene has none: the rig's usual offset.
constexpr Vector3 FALLBACK_CAMERA_POSITION{-10, 20, -17.4f};

using Clock = std::chrono::steady_clock;

// Clamps before scaling, because a channel of 1.2 would become 306 and wrap to 50 in a byte.
// Halves round away from zero, so 0.5 gives 127.5 and then 128.
Rgb ToRgb(Color c) {
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

}  // namespace

struct DesktopApp::Impl {
    DesktopOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // These three flags record how far Open got, so that the destructor undoes only what was
    // started.
    bool sdlVideo = false;
    bool sdlPad = false;
    bool imgui = false;
    SDL_GameController* pad = nullptr;
    // Outlives the session, which hands it the pulses.
    SdlHaptics haptics;
    // audio, input and ads are borrowed: Run moves the owning pointers into the session and keeps
    // these for direct calls. They must not be used once the session is reset.
    SdlAudio* audio = nullptr;
    StickSteer stick;
    std::unique_ptr<GameSession> session;
    SdlInput* input = nullptr;
    std::unique_ptr<SceneRenderer> renderer;
    SceneDrawList drawList;
    UiOverlay overlay;
    TuningPanelWindow tuning;
    AdOverlay adOverlay;
    DesktopAdPlatform* ads = nullptr;
    bool adPreviewAsked = false;
    Color clearColour;
    // Index of the first scripted touch not yet played; touchClock is the sum of the steps so far
    // and decides when its turn comes.
    size_t nextTouch = 0;
    double touchClock = 0;

    // Window sizes are in the units of pointer events and the HUD, drawable sizes in framebuffer
    // pixels. On a high-density display they differ, so one must not stand in for the other.
    // UpdateSizes keeps all four at 1 or more.
    int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
    bool quit = false;
    bool minimised = false;
    bool focused = true;
    bool keepAwake = false;
    // Who holds the pointer: a mouse press or a finger, handed to the UI or to the game.
    enum class Source { None, Mouse, Finger, Stick };
    Source source = Source::None;
    // Decided at the press and kept until the release, so a drag that leaves a HUD control does
    // not begin to steer halfway.
    bool sourceToUi = false;
    SDL_FingerID finger = 0;
    uint64_t joystickScanLoad = 0;
    bool contentHasJoystick = false;

    ~Impl();
    bool Open(std::string& error);
    void UpdateSizes();
    void HandleEvent(const SDL_Event& e);
    void PointerDown(Source s, Vector2 p);
    void PointerMove(Source s, Vector2 p);
    void PointerUp(Source s, Vector2 p);
    void ReleasePointer();
    void Steer();
    void Escape();
    void ToggleFullscreen();
    void OpenPad(int index);
    void ClosePad();
    void PlayTouches(double until);
    void Render();
    CameraView ViewOf(const SceneDrawList& list, Color& clear) const;
    int Loop();
    bool SaveScreenshot();
};

DesktopApp::Impl::~Impl() {
    // The game goes before the window: its components may still touch the services.
    session.reset();
    // The renderer and ImGui's backends go while the context still exists, since deleting OpenGL
    // objects needs it. The checks below also let this run after an Open that stopped partway.
    renderer.reset();
    if (imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (pad) SDL_GameControllerClose(pad);
    if (sdlPad) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Starts SDL, the window, the context, the renderer and ImGui in that order, as the later ones
// need the earlier ones. On failure it fills error and returns false without undoing anything; the
// destructor does the clearing up.
bool DesktopApp::Impl::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    sdlVideo = true;
    // Without a display SDL falls back to a driver that draws nowhere: a played game would run
    // unseen until killed. Runs that only render frames (screenshots, benchmarks) may use it,
    // and so may anyone who chose the driver on purpose.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    const bool rendersOnly =
        !options.screenshot.empty() || options.frames > 0 || options.benchmarkFrames > 0;
    if (invisible && !rendersOnly && !SDL_getenv("SDL_VIDEODRIVER")) {
        error =
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
            "play on a desktop or under xvfb-run, or use --headless or --screenshot";
        return false;
    }
    // Attributes must be set before SDL_CreateWindow, because SDL chooses the window's pixel
    // format from them; setting them later would not change this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Outpost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    std::vector<uint8_t> icon = WindowIcon::Paint();
    // The surface borrows the pixels of icon instead of copying them, so the vector has to outlive
    // it. A row is SIZE * 4 bytes, four for a pixel.
    if (SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), WindowIcon::SIZE, WindowIcon::SIZE, 32,
                                               WindowIcon::SIZE * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    // Controllers are a bonus: without the subsystem the keys and the mouse still steer.
    sdlPad = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    bool fixedSteps =
        !options.screenshot.empty() || options.frames > 0 || options.benchmarkFrames > 0;
    // Measured runs must not wait for the display; play waits for it where it can.
    SDL_GL_SetSwapInterval(fixedSteps ? 0 : 1);

    // Comes after SDL_GL_MakeCurrent, because OpenGL calls need a current context on this thread.
    renderer = std::make_unique<SceneRenderer>();
    if (!renderer->Init(error)) {
        error = "cannot draw with this OpenGL: " + error;
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui writes no settings or log file into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImFont* tiny = nullptr;
    ImFont* small = nullptr;
    ImFont* large = nullptr;
    // Stops at the first installed file that yields all three sizes. If one of them fails to load,
    // the next file is tried and all three pointers are replaced together, so the sizes do not mix
    // typefaces.
    for (const char* file : FONT_FILES) {
        if (!std::filesystem::exists(file)) continue;
        tiny = io.Fonts->AddFontFromFileTTF(file, 15);
        small = io.Fonts->AddFontFromFileTTF(file, 30);
        large = io.Fonts->AddFontFromFileTTF(file, 64);
        if (tiny && small && large) break;
    }
    if (!tiny || !small || !large) {
        // ImGui's own pixel font, baked at whole multiples of its design size.
        ImFontConfig config;
        config.SizePixels = 13;
        tiny = io.Fonts->AddFontDefault(&config);
        config.SizePixels = 26;
        small = io.Fonts->AddFontDefault(&config);
        config.SizePixels = 52;
        large = io.Fonts->AddFontDefault(&config);
    }
    overlay.SetFonts(tiny, small, large);
    adOverlay.SetFonts(small, large);
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    // The version line must suit the context that was really created: drivers may give OpenGL ES,
    // whose shaders need the es header, so epoxy is asked instead of trusting the attributes
    // requested above.
    ImGui_ImplOpenGL3_Init(epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es");
    // Set only after both backends have started, because the destructor shuts both down when it
    // sees this flag.
    imgui = true;
    UpdateSizes();
    return true;
}

// Reads both sizes again after a resize or a switch of fullscreen. The floor of 1 keeps later
// divisions by a width or height away from zero. While Open runs there is no input yet, so Run
// calls this once more after creating it.
void DesktopApp::Impl::UpdateSizes() {
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    drawableWidth = std::max(drawableWidth, 1);
    drawableHeight = std::max(drawableHeight, 1);
    if (input)
        input->SetScreenSize(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
}

void DesktopApp::Impl::PointerDown(Source s, Vector2 p) {
    if (source != Source::None) return;  // one touch at a time: the first one steers
    source = s;
    // A press on a HUD control (or on an ImGui window) never starts a steering touch.
    sourceToUi = ImGui::GetIO().WantCaptureMouse || overlay.PointerDown(p);
    // When ImGui wants the mouse, the overlay is not even asked about the press, yet the hold
    // still counts as the UI's. Its moves and its release then go to the overlay and not to the
    // game.
    if (!sourceToUi) input->Press(p);
}

void DesktopApp::Impl::PointerMove(Source s, Vector2 p) {
    if (source == Source::None) {
        input->Move(p);  // hovering
        return;
    }
    // While one source holds the pointer, moves of another are dropped: a mouse nudged during a
    // finger drag would otherwise make the touch jump.
    if (s != source) return;
    if (sourceToUi)
        overlay.PointerMove(p);
    else
        input->Move(p);
}

// The release goes to whichever side got the press, wherever the pointer is now. A source that
// does not hold the pointer is ignored, so a press that was refused has a harmless release.
void DesktopApp::Impl::PointerUp(Source s, Vector2 p) {
    if (s != source) return;
    if (sourceToUi)
        overlay.PointerUp(p);
    else
        input->Release(p);
    source = Source::None;
    sourceToUi = false;
}

// Ends a hold when no release event can be relied on: on losing focus, on minimising and on
// unplugging a controller. A held pointer is cancelled, not released at a position, while the
// stick ends its own touch.
void DesktopApp::Impl::ReleasePointer() {
    if (source == Source::None) return;
    if (source == Source::Stick)
        stick.Release(*input);
    else if (sourceToUi)
        overlay.CancelPointer();
    else
        input->Cancel();
    source = Source::None;
    sourceToUi = false;
}

// Plays the touches due up to the given time through the same functions as the mouse, so HUD
// controls react to them too. The list must be sorted by time, as the loop stops at the first
// later entry: with times 0.1 and 0.5 and until at 0.2, only the first is played.
void DesktopApp::Impl::PlayTouches(double until) {
    const auto& touches = options.touches;
    while (nextTouch < touches.size() && touches[nextTouch].time <= until) {
        const ScriptedInput::Event& t = touches[nextTouch++];
        switch (t.phase) {
            case ScriptedInput::Phase::Down:
                PointerDown(Source::Mouse, t.position);
                break;
            // A held entry without a hold acts as a press, so a script may begin with one, and a
            // touch dropped by ReleasePointer is taken up again.
            case ScriptedInput::Phase::Held:
                if (source == Source::None)
                    PointerDown(Source::Mouse, t.position);
                else
                    PointerMove(Source::Mouse, t.position);
                break;
            case ScriptedInput::Phase::Up:
                PointerUp(Source::Mouse, t.position);
                break;
        }
    }
}

// Needs the session and the input in place, so it is called only from Loop. ImGui gets the event
// first, whatever the game then does with it.
void DesktopApp::Impl::HandleEvent(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    Scene& scene = session->GetScene();
    // SDL gives finger positions as shares of the window, from 0 to 1, but mouse positions in
    // window units. Scaling makes them alike: x = 0.5 in a window 1280 wide becomes 640.
    auto fingerPosition = [&](const SDL_TouchFingerEvent& f) {
        return input->FromWindow(f.x * static_cast<float>(windowWidth),
                                 f.y * static_cast<float>(windowHeight));
    };
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_KEYDOWN:
            // A key held down sends repeats, which would flip the panels and fullscreen back and
            // forth.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == TuningPanelWindow::KEY) TuningPanelWindow::Toggle();
            if (e.key.keysym.sym == SDLK_ESCAPE) Escape();
            if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The flag passes on changes only, so a repeated SDL event does not reach the
                    // scene twice. The same holds for minimised below, where hiding and minimising
                    // count as one state.
                    if (focused) {
                        focused = false;
                        // A press that loses the window would steer on forever.
                        ReleasePointer();
                        scene.SendFocus(false);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!focused) {
                        focused = true;
                        scene.SendFocus(true);
                    }
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!minimised) {
                        minimised = true;
                        if (audio) audio->SetPaused(true);
                        ReleasePointer();
                        scene.SendPause(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (minimised) {
                        minimised = false;
                        if (audio) audio->SetPaused(false);
                        scene.SendPause(false);
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSizes();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send mouse events; the finger events below handle those.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                PointerDown(Source::Mouse, input->FromWindow(static_cast<float>(e.button.x),
                                                             static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                PointerMove(Source::Mouse, input->FromWindow(static_cast<float>(e.motion.x),
                                                             static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                PointerUp(Source::Mouse, input->FromWindow(static_cast<float>(e.button.x),
                                                           static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
            // Checked before finger is written: a second finger would otherwise replace the stored
            // id, and lifting the first one would no longer end the hold.
            if (source == Source::None) {
                finger = e.tfinger.fingerId;
                PointerDown(Source::Finger, fingerPosition(e.tfinger));
            }
            break;
        case SDL_FINGERMOTION:
            if (source == Source::Finger && e.tfinger.fingerId == finger)
                PointerMove(Source::Finger, fingerPosition(e.tfinger));
            break;
        case SDL_FINGERUP:
            if (source == Source::Finger && e.tfinger.fingerId == finger)
                PointerUp(Source::Finger, fingerPosition(e.tfinger));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For this event which is a device index, as SDL_GameControllerOpen expects. For the
            // removal event below it is an instance id, hence the lookup through the joystick
            // there.
            if (!pad) OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which)
                ClosePad();
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
                Escape();
            break;
        default:
            break;
    }
}

void DesktopApp::Impl::Steer() {
    // A pointer that holds the touch steers; the keys and the stick wait for it to lift.
    if (source == Source::Mouse || source == Source::Finger) return;
    Vector2 direction;
    // Keys are left alone while an ImGui field is being typed in or the window lacks focus. The
    // direction then stays as constructed, and the controller gets its turn below.
    if (!ImGui::GetIO().WantCaptureKeyboard && focused) {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        direction = StickSteer::KeyDirection(keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP],
                                             keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN],
                                             keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT],
                                             keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]);
    }
    // Keys win over the controller: its stick is read only when they give no direction, which is
    // also the case when opposite keys cancel out to zero.
    if (pad && direction.Length() == 0) {
        direction =
            StickSteer::PadDirection(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                                     SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    }
    // The stick steers by imitating a drag, so its full tilt needs a length. Taking a share of the
    // screen's width keeps that length in step with the window's size.
    const float fullDrag = input->ScreenWidth() * PlayerController::FULL_DEFLECTION_WIDTH;
    // While a direction is held the stick owns the pointer, so PointerDown refuses the mouse and
    // fingers. Once Update returns false the pointer is free again.
    source = stick.Update(*input, direction, fullDrag) ? Source::Stick : Source::None;
}

// Does one thing for a press: closes an open dropdown, else the tuning panel, else opens or closes
// the settings. The Escape key and the controller's start, back and B buttons all come here.
void DesktopApp::Impl::Escape() {
    if (overlay.CloseDropdown()) return;
    UIManager* ui = UIManager::instance.Get();
    if (!ui) return;
    // The open panel closes first: the tuning panel, then the settings.
    if (const SceneObject* panel = ui->Debug_Panel.Get();
        panel && !panel->IsDestroyed() && panel->ActiveInHierarchy()) {
        TuningPanelWindow::Toggle();
        return;
    }
    AudioManager::Effect(AudioPlayer::Clip::Click);
    ui->SettingsOpen(!ui->settingsOpened);
}

void DesktopApp::Impl::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateSizes();
}

void DesktopApp::Impl::OpenPad(int index) {
    if (!sdlPad || !SDL_IsGameController(index)) return;
    // Null when opening fails. The pad then stays unset, and a controller added later is tried,
    // because HandleEvent opens one only while there is none.
    pad = SDL_GameControllerOpen(index);
    haptics.SetController(pad);
}

void DesktopApp::Impl::ClosePad() {
    // The haptics let go of the controller before it is closed, so they do not keep a pointer to a
    // closed device.
    haptics.SetController(nullptr);
    SDL_GameControllerClose(pad);
    pad = nullptr;
    // A stick let go by unplugging must not steer on.
    if (source == Source::Stick) ReleasePointer();
}

// Prefers a camera component, then an object known only as the named camera, then a fixed view.
// The last two use the default size and clip range. The viewport is in drawable pixels, to match
// glViewport.
CameraView DesktopApp::Impl::ViewOf(const SceneDrawList& list, Color& clear) const {
    float w = static_cast<float>(drawableWidth), h = static_cast<float>(drawableHeight);
    // A default Camera supplies the background for the two cases without a camera component.
    clear = Camera().clearColor;
    if (Camera* cam = list.camera) {
        SceneObject& o = cam->Object();
        clear = cam->clearColor;
        return CameraView::Orthographic(o.Position(), o.Rotation(), cam->orthographicSize, w, h,
                                        cam->nearClip, cam->farClip);
    }
    if (SceneObject* o = list.namedCamera) {
        return CameraView::Orthographic(o->Position(), o->Rotation(),
                                        CameraView::DEFAULT_ORTHOGRAPHIC_SIZE, w, h);
    }
    return CameraView::Orthographic(FALLBACK_CAMERA_POSITION,
                                    Quaternion::Euler(CameraView::DEFAULT_EULER),
                                    CameraView::DEFAULT_ORTHOGRAPHIC_SIZE, w, h);
}

// Draws one frame into the back buffer, the world first and the HUD on top, and leaves the swap to
// Loop so that a screenshot can still read the picture. Minimised, it draws nothing.
void DesktopApp::Impl::Render() {
    if (minimised) return;
    Scene& scene = session->GetScene();
    drawList.Collect(scene);
    // Works on the list just collected, so it has to stand between Collect and the drawing.
    TuningPanelWindow::HideModelPanel(drawList);
    Color clear;
    CameraView view = ViewOf(drawList, clear);
    clearColour = clear;
    glViewport(0, 0, drawableWidth, drawableHeight);
    renderer->Draw(drawList, view, clear, scene.GetTime().deltaTime);
    // Hands the world to the rasteriser now: a software one draws it on its own threads while
    // this one lays out and records the HUD, instead of starting on both at the swap.
    glFlush();

    // Both backends must begin their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The HUD is laid out in window units although the view is in pixels. The hint gets the ratio:
    // a window 720 high with a drawable 1440 high gives 0.5 units for a pixel.
    Vector2 screen{static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
    overlay.Layout(drawList, view, screen);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    // Under the boards and the HUD: the hint points at the site, it does not hide its needs.
    if (std::optional<Vector3> site = SiteHint::Target(scene))
        SiteHint::Draw(draw, view, screen.y / view.height, screen, *site,
                       scene.GetTime().unscaledTime);
    overlay.Draw(draw);
    // The joystick shows where the steering touch went down, while it is held, unless the
    // content has a joystick picture and it is hidden (the tuning switches it off).
    if (scene.LoadCount() != joystickScanLoad) {
        // Looking through the scene's images is done once for a load and not for a frame; a
        // changed load count means that the pictures may be different ones.
        joystickScanLoad = scene.LoadCount();
        contentHasJoystick = false;
        scene.ForEachComponent<UiImage>([this](UiImage& image) {
            if (!image.worldSpace &&
                IconPainter::Classify(image.sprite) == IconPainter::Glyph::Joystick)
                contentHasJoystick = true;
        });
    }
    // Without a joystick picture in the content the drawn one is shown; with one, the overlay's
    // answer decides.
    bool joystickOn = !contentHasJoystick || overlay.JoystickShown();
    if (joystickOn && input->TouchHeld() && source != Source::None && !sourceToUi) {
        overlay.DrawJoystick(draw, input->DownPosition(), input->TouchPosition(),
                             input->ScreenWidth() * 0.1f);
    }
    tuning.Draw();
    // The platform's own pictures lie over everything the game draws.
    if (ads) {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        adOverlay.Draw(*ads, {display.x, display.y});
    }
    // Closes the ImGui frame and builds its draw data, so anything drawn through ImGui has to come
    // before this line.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool DesktopApp::Impl::SaveScreenshot() {
    // Must run before the swap, after which the contents of the back buffer are undefined.
    Screenshot shot = Screenshot::ReadBackBuffer(drawableWidth, drawableHeight);
    std::string error;
    if (!shot.WritePng(options.screenshot, error)) {
        std::cerr << "outpost: " << error << "\n";
        return false;
    }
    std::cout << "screenshot " << options.screenshot << " " << shot.width << "x" << shot.height
              << "\n";
    if (options.screenshotStats) {
        PixelStats stats(shot.rgb, shot.width, shot.height);
        // May be empty; the report then gets a null reference instead of the black that Rgb{}
        // would stand for.
        std::optional<Color> ground = renderer->GroundColour();
        Rgb reference = ground ? ToRgb(*ground) : Rgb{};
        std::cout << stats.Report(12, ground ? &reference : nullptr, 6);
        // The sky behind the level, so a checker can tell structures from background.
        Rgb sky = ToRgb(clearColour);
        std::printf("clear %d %d %d share %.4f\n", sky.r, sky.g, sky.b, stats.ShareNear(sky, 6));
        std::fflush(stdout);
    }
    return true;
}

int DesktopApp::Impl::Loop() {
    Scene& scene = session->GetScene();
    scene.onRender = [this] { Render(); };
    bool fixedSteps =
        !options.screenshot.empty() || options.frames > 0 || options.benchmarkFrames > 0;
    // Settles how many frames a fixed run takes. A screenshot without a frame count gets the
    // default number; a benchmark of 300 needs the warm-up plus 300. When both are asked for, the
    // larger total is used.
    int frames = options.frames;
    if (frames <= 0 && !options.screenshot.empty()) frames = DEFAULT_SCREENSHOT_FRAMES;
    int warmup = options.benchmarkFrames > 0 ? BENCHMARK_WARMUP_FRAMES : 0;
    int total = std::max(frames, warmup + options.benchmarkFrames);

    Clock::time_point previous = Clock::now();
    Clock::time_point benchmarkStart = previous;
    int frame = 0;
    int exitCode = 0;
    while (!quit) {
        SDL_Event e;
        // Fixed runs go on drawing nothing even when minimised, because sleeping here would keep
        // them from reaching their last frame.
        if (minimised && !fixedSteps) {
            // Nothing to show: sleep until the window comes back, like a phone app in the
            // background, and let the time pass uncounted.
            if (SDL_WaitEventTimeout(&e, 250)) HandleEvent(e);
            previous = Clock::now();
            continue;
        }
        while (SDL_PollEvent(&e))
            HandleEvent(e);
        if (quit) break;

        SystemHost& host = session->GetHost();
        // SDL is told only when the game's wish changes, not on every frame.
        if (host.keepAwake != keepAwake) {
            keepAwake = host.keepAwake;
            keepAwake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        }

        Clock::time_point now = Clock::now();
        // Fixed runs advance by the same step however long a frame takes, so their results do not
        // depend on the machine's speed. In play the real time counts, but a long stall is cut to
        // MAX_FRAME_STEP instead of reaching the game as one huge step.
        float step = fixedSteps ? FIXED_FRAME_STEP
                                : std::min(std::chrono::duration<float>(now - previous).count(),
                                           MAX_FRAME_STEP);
        previous = now;
        // Frames count from 0, so frame equals warmup once the warm-up frames are done and before
        // the first measured one starts.
        if (frame == warmup && options.benchmarkFrames > 0) benchmarkStart = Clock::now();
        // Fixed runs ignore live keys and the stick, which would mix with the scripted touches.
        if (!fixedSteps) Steer();
        // The step is added before the touches are played, so the coming Frame sees those that
        // fall due within it.
        touchClock += step;
        PlayTouches(touchClock);
        // A negative showAdAt turns this off, and the flag makes it happen once. If the platform
        // refuses the clip, the callback still runs and prints that it was not watched to the end.
        if (ads && options.showAdAt >= 0 && !adPreviewAsked &&
            scene.GetTime().unscaledTime >= options.showAdAt) {
            adPreviewAsked = true;
            ads->ShowRewardedVideo([](bool completed) {
                std::printf("ad: the video was %s\n",
                            completed ? "watched to the end" : "not watched to the end");
                std::fflush(stdout);
            });
        }
        session->Frame(step);
        ++frame;

        if (fixedSteps && frame >= total) {
            if (options.benchmarkFrames > 0) {
                // OpenGL queues its work, so the clock is read only after the queue is empty;
                // otherwise frames still being drawn would count as finished.
                glFinish();
                double seconds =
                    std::chrono::duration<double>(Clock::now() - benchmarkStart).count();
                std::printf(
                    "benchmark %d frames at %dx%d in %.3f s: %.1f frames per second "
                    "(%zu meshes, %zu flat pictures)\n",
                    options.benchmarkFrames, drawableWidth, drawableHeight, seconds,
                    options.benchmarkFrames / std::max(seconds, 1e-9), renderer->LastMeshCount(),
                    drawList.worldLayer.size() + drawList.screenUi.size());
                std::fflush(stdout);
            }
            if (!options.screenshot.empty() && !SaveScreenshot()) exitCode = 1;
            SDL_GL_SwapWindow(window);
            break;
        }
        SDL_GL_SwapWindow(window);

        if (!fixedSteps) {
            // The frame rate the game asked for (60 when it asked nothing) caps the loop even
            // where the swap does not wait for the display, as under a virtual display.
            int fps = host.targetFrameRate > 0 ? host.targetFrameRate : 60;
            // Half a millisecond is left over so that the sleep does not run past the display's
            // own beat: at 60 frames per second it ends 16.17 ms after the turn began, not 16.67.
            // A turn that took longer does not sleep.
            auto frameTime = std::chrono::duration<double>(1.0 / fps - 0.0005);
            Clock::time_point due = now + std::chrono::duration_cast<Clock::duration>(frameTime);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
    }
    // Closing the window is the app's quit: the game saves.
    session->Quit();
    return exitCode;
}

DesktopApp::DesktopApp(DesktopOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

// Stands here because the owning pointer needs the complete Impl to delete it.
DesktopApp::~DesktopApp() = default;

// Returns 1 when the window cannot be opened or loaded reports no level, otherwise the loop's own
// code. Both early returns skip Loop and with it session->Quit.
int DesktopApp::Run(std::function<void(Scene&)> builder, std::function<bool()> loaded) {
    Impl& app = *impl_;
    std::string error;
    if (!app.Open(error)) {
        std::cerr << "outpost: " << error << "\n";
        return 1;
    }
    auto input = std::make_unique<SdlInput>();
    app.input = input.get();
    // Open measured the window before the input existed; this second call hands it the size.
    app.UpdateSizes();
    auto audio = std::make_unique<SdlAudio>();
    app.audio = audio.get();
    app.overlay.onControlUsed = [] { AudioManager::Effect(AudioPlayer::Clip::Click); };
    // Works on a copy, in which the session's cohort label replaces the one in the ad options, so
    // the game and the platform name the same cohort.
    DesktopAdPlatform::Options adOptions = app.options.ads;
    adOptions.cohortLabel = app.options.session.cohortLabel;
    auto ads = std::make_unique<DesktopAdPlatform>(adOptions);
    app.ads = ads.get();
    app.session = std::make_unique<GameSession>(app.options.session, std::move(input),
                                                std::move(audio), std::move(ads));
    // The pulses the game asks for rumble the controller, when one is connected.
    app.session->HapticsMotor().forward = &app.haptics;
    // The haptics are connected before this call, so pulses asked for while the game starts
    // already reach them. Only after it can loaded be asked about the level.
    app.session->Start(std::move(builder));
    if (loaded && !loaded()) {
        std::cerr << "outpost: no level to play\n";
        return 1;
    }
    // A negative number leaves the tuning panel closed.
    if (app.options.openTuning >= 0) TuningPanelWindow::Open(app.options.openTuning);
    return app.Loop();
}

}  // namespace outpost
