#include "app/Program.h"

#include "app/GameTypes.h"

#if __has_include("machines/MachineTypes.h") && defined(RC_HAVE_MACHINES)
#include "machines/MachineTypes.h"
#define RC_MACHINE_HOOKS
#endif

#if __has_include("ads/AdmobManager.h") && defined(RC_HAVE_ADS)
#include "ads/AdmobManager.h"
#define RC_ADS_MANAGER
#endif

#if defined(RC_HAVE_FLOW)
#include "flow/ExternalPages.h"
#include "flow/Preferences.h"
#include "flow/ProgressBar.h"
#include "flow/levelMission.h"
#include "platform/ui/Widgets.h"
#endif

#include "platform/ads/SandboxAdNetwork.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/WebInput.h"
#include "platform/render/Window.h"

#if defined(RC_HAVE_VEHICLE)
#include "platform/render/Camera.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

namespace rc::app {

namespace {

#ifdef __EMSCRIPTEN__
/// The program whose frames the page runs (the browser has one).
Program* pageProgram = nullptr;

void pageFrame(void* program) {
    static bool first = true;
    auto* p = static_cast<Program*>(program);
    const bool goesOn = p->iterate();
    if (first) {
        first = false;
        std::printf("roadcrew: first frame drawn\n");
        std::fflush(stdout);
    }
    if (goesOn) return;
    emscripten_cancel_main_loop();
    // The page never unwinds this program: keep what the run saved, as a quit does.
    p->runtime().store().save();
    const int code = p->endLoop();
    std::printf("roadcrew: the run is over (exit code %d)\n", code);
    std::fflush(stdout);
}
#endif

} // namespace

std::string Program::defaultContentDir() {
    if (const char* env = std::getenv("RC_CONTENT_DIR"); env && *env) return env;
    return RC_DEFAULT_CONTENT_DIR;
}

Program::Program(Options options) : options_(std::move(options)) {
    shotTaken_.assign(options_.screenshots.size(), false);
    for (const ScreenshotRequest& shot : options_.screenshots)
        wantsCompleteShot_ = wantsCompleteShot_ || shot.moment == ScreenshotRequest::Moment::Complete;
#if defined(RC_ADS_MANAGER)
    // The SDK-started flag is class-wide for one run; a program in the same process is a new run.
    AdmobManager::_isInitialized.reset();
#endif
    RuntimeSettings settings;
    settings.contentDir = options_.contentDir.empty() ? defaultContentDir() : options_.contentDir;
    settings.dataDir =
        options_.dataDir.empty() ? PreferenceStore::defaultFolder() : std::filesystem::path(options_.dataDir);
    runtime_ = std::make_unique<Runtime>(settings);
    runtime_->log().setEchoLevel(options_.quiet ? LogLevel::Error : LogLevel::Warning);
    if (!options_.tracePath.empty())
        trace_ = std::make_unique<Trace>(*runtime_, options_.tracePath, options_.traceEvents);
    // The store loaded before anything listened: its damage goes into the trace now.
    for (const PreferenceStore::Damage& d : runtime_->store().damage())
        if (runtime_->tracing()) runtime_->emit("store", d.file, "damaged", "\"" + d.problem + "\"");
    if (!options_.quiet) report_ = std::make_unique<FlowReport>(*runtime_, stdout);
    registerGameTypes(runtime_->types());
#if defined(RC_MACHINE_HOOKS)
    installMachineFlowHooks(*runtime_);
#endif
    services_ = std::make_unique<Services>(*runtime_, settings.contentDir, settings.dataDir);
    runtime_->scenes().setFailureHandler([this](const std::string& scene, const std::string& error) {
        failedScene_ = scene;
        notice_ = "Scene \"" + scene + "\" failed to load:\n" + wrapLines(error, 90);
    });
    // Pointer and key input, also headless, where scripts tap through it.
    input_ = std::make_unique<InputRouter>(*runtime_);
    input_->setViewportSize({options_.width, options_.height});
    if (!options_.recordPath.empty())
        recorder_ = std::make_unique<Recorder>(*runtime_, *input_, options_.recordPath);
    if (ads::SandboxAdNetwork* network = services_->ads())
        adOverlay_ = std::make_unique<AdOverlay>(*runtime_, *network, nullptr, input_.get());
}

Program::~Program() {
    if (runtime_) runtime_->shutdown(); // persists the store while the trace still listens
    // Everything that listens to the runtime or is one of its systems goes before it.
    autopilot_.reset();
    adOverlay_.reset();
    renderer_.reset();
    recorder_.reset();
    input_.reset();
    window_ = nullptr;
    surface_.reset();
    services_.reset();
    report_.reset();
    trace_.reset();
    runtime_.reset();
}

bool Program::start() {
    if (!options_.scriptPath.empty()) {
        Status s = Script::load(options_.scriptPath, script_);
        if (!s) {
            logError(s.error);
            return false;
        }
        hasScript_ = true;
    }
    if (options_.autopilot) {
        // The menu opens the level to play; start from a clean slate of unlocks up to it.
        Runtime& rt = *runtime_;
        if (rt.store().getInt("levelUnlock", 1) < options_.lastLevel)
            rt.store().setInt("levelUnlock", options_.lastLevel);
        autopilot_ = std::make_unique<Autopilot>(rt, rt.settings().contentDir / "autopilot",
                                                 options_.firstLevel, options_.lastLevel);
    }
#if defined(RC_HAVE_FLOW)
    // --camera: the view the camera button would have stored (free look starts from the chase view).
    if (options_.cameraView >= 0)
        runtime_->store().setInt(PrefKeys::kCameraView,
                                 options_.cameraView == kFreeLook ? 0 : options_.cameraView);
#endif
    const auto buildFile = runtime_->settings().contentDir / "build.json";
    if (Status s = runtime_->scenes().loadBuildList(buildFile); !s) {
        logError(s.error);
        return false;
    }
#if defined(RC_HAVE_FLOW)
    // The build settings are read now, so that a broken file stops the start with its reason.
    if (!ExternalPages::of(*runtime_).status()) return false;
#endif
    if (Status s = runtime_->scenes().loadNow(0); !s) return false;
    return true;
}

bool Program::shouldStop() const {
    if (runtime_->device().quitRequested()) return true;
    if (hasScript_ && script_.ended()) return true; // the frame of its `end` has run
    // Headless, a scene that failed to load ends the run (exit code 1); a window shows the error and plays
    // on.
    if (!failedScene_.empty() && !window_ && notice_.empty()) return true;
    if (!options_.screenshots.empty() && shotsTaken_ == options_.screenshots.size()) return true;
    if (screenshotFailed_) return true;
    const double now = runtime_->time().unscaledTime;
    if (options_.seconds >= 0.0) return now + 1e-9 >= options_.seconds;
    if (autopilot_) return autopilot_->finished() || now >= 60.0 * 30; // half an hour of game at most
    // A screenshot still to take keeps the run going (up to ten minutes past its time: game time may stand
    // still; a level's moments come within half an hour).
    if (!options_.screenshots.empty()) return now >= lastShotDeadline();
    if (hasScript_) return scriptDoneAt_ >= 0.0 && now >= scriptDoneAt_ + 1.0; // a second to settle
    if (surface_ && surface_->presentsFrames()) return false; // a window plays until it is closed
    return now >= 30.0; // a plain headless run shows the start of the game
}

void Program::frame(double realSeconds) {
    if (autopilot_) autopilot_->update();
    if (hasScript_) {
        script_.update(*runtime_);
        if (script_.finished() && scriptDoneAt_ < 0.0) scriptDoneAt_ = runtime_->time().unscaledTime;
        // A recording's frame times, so a replay runs the frames it recorded.
        if (!window_ && script_.frameTime()) realSeconds = *script_.frameTime();
    }
    if (recorder_) recorder_->beginFrame(realSeconds);
#if defined(RC_HAVE_VEHICLE)
    if (options_.cameraView == kFreeLook) holdFreeLook();
#endif
    runtime_->tick(realSeconds);
    afterFrame();
}

#if defined(RC_HAVE_VEHICLE)
void Program::holdFreeLook() {
    // The camera that draws, when it is a follow rig (a level's own camera switch is left alone).
    Camera* camera = Camera::active(*runtime_);
    FollowCamera* rig = camera ? camera->object().getComponent<FollowCamera>() : nullptr;
    if (rig) rig->holdLook(kFreeLookYaw, kFreeLookPitch);
}
#endif

double Program::lastShotDeadline() const {
    double deadline = 0.0;
    for (const ScreenshotRequest& shot : options_.screenshots)
        deadline =
            std::max(deadline, shot.moment == ScreenshotRequest::Moment::Time ? shot.at + 600.0 : 60.0 * 30);
    return deadline;
}

float Program::missionProgress() const {
    float progress = 0.0f;
#if defined(RC_HAVE_FLOW)
    // The HUD's mission bar, or a level's own progress bar (the drilling bar of level 1).
    if (levelMission* mission = levelMission::instance.get())
        if (Image* bar = mission->fillBar.get(); bar && bar->object().activeInHierarchy())
            progress = bar->fillAmount();
    for (ProgressBar* bar : runtime_->scene().findComponents<ProgressBar>())
        if (Image* fill = bar->fillImage.get(); fill && fill->object().activeInHierarchy())
            progress = std::max(progress, fill->fillAmount());
#endif
    return progress;
}

bool Program::shotDue(const ScreenshotRequest& shot) const {
    switch (shot.moment) {
    case ScreenshotRequest::Moment::Time:
        return runtime_->time().time + 1e-9 >= shot.at;
    case ScreenshotRequest::Moment::Half:
        return missionProgress() >= 0.5f;
    case ScreenshotRequest::Moment::Complete:
        // The panel's opening animation has had half a second to settle, and the full-screen ad
        // that the panel asks for has been gone for a whole frame (the frame shows the panel).
        return completeShownAt_ >= 0.0 &&
               runtime_->time().time >= completeShownAt_ + kCompleteSettleSeconds && !adCovered_ &&
               !adCoveredBefore_;
    }
    return false;
}

std::string Program::wrapLines(const std::string& text, size_t width) {
    std::string out;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (out.size() - lineStart >= width) {
            const size_t space = out.rfind(' ');
            const size_t cut = space != std::string::npos && space > lineStart ? space : out.size();
            out.insert(cut, "\n");
            if (cut < out.size() - 1 && out[cut + 1] == ' ') out.erase(cut + 1, 1);
            lineStart = cut + 1;
        }
    }
    return out;
}

void Program::showNotice() {
    if (notice_.empty() || runtime_->scenes().loadPending()) return;
    // The error over the scene that came back, from the content's notice piece.
    nlohmann::json doc;
    doc["objects"] = nlohmann::json::array();
    doc["objects"].push_back(
        {{"include", "pieces/error_notice.json"},
         {"overrides", {{"Panel/Box/Message", {{"components", {{"Text", {{"text", notice_}}}}}}}}}});
    if (Status s = runtime_->scenes().addContent(doc.dump(), "(error notice)"); !s) {
        logError("the error notice could not be shown: " + s.error);
    } else {
        logInfo("error notice shown over scene \"" + runtime_->scene().name() + "\"");
    }
    notice_.clear();
}

bool Program::fullScreenAdShown() const {
    const ads::SandboxAdNetwork* network = services_->ads();
    return network && (network->fullScreenAd() || network->consentFormShowing());
}

void Program::afterFrame() {
    showNotice();
    if (screenshotFailed_) return;
    adCoveredBefore_ = adCovered_;
    adCovered_ = fullScreenAdShown();
    if (completeShownAt_ < 0.0 && wantsCompleteShot_) {
        const Object* panel = findPath(*runtime_, kCompletePanel);
        if (panel && panel->activeInHierarchy()) completeShownAt_ = runtime_->time().time;
    }
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        if (shotTaken_[i] || !shotDue(options_.screenshots[i])) continue;
        shotTaken_[i] = true;
        ++shotsTaken_;
        if (!captureScreenshot(options_.screenshots[i].path)) {
            screenshotFailed_ = true;
            return;
        }
    }
}

bool Program::captureScreenshot(const std::string& path) {
    if (!renderer_) {
        // Headless: a surface and a renderer for this one frame.
        std::string error;
        surface_ = OffscreenSurface::create({options_.width, options_.height}, &error);
        if (!surface_) {
            logError("screenshot: no off-screen surface: " + error);
            return false;
        }
        renderer_ = std::make_unique<Renderer>(*runtime_, *surface_);
        if (adOverlay_) adOverlay_->setRenderer(renderer_.get());
        renderer_->setDrawsEveryFrame(false);
    }
    if (!window_) renderer_->drawFrame(); // headless: this frame, drawn now
    if (Status s = renderer_->capturePng(path); !s) {
        logError("screenshot: " + s.error);
        return false;
    }
    std::printf("screenshot: %s (game time %.2f s, %d draw calls)\n", path.c_str(), runtime_->time().time,
                renderer_->drawCalls());
    std::fflush(stdout);
    return true;
}

bool Program::displayAvailable() {
    return Window::displayAvailable();
}

int Program::run() {
    beginLoop();
#ifdef __EMSCRIPTEN__
    if (!options_.headless && Window::displayAvailable()) {
        if (!window_) {
            logError("the page cannot draw: WebGL 2 did not start");
            return endLoop();
        }
        // In a page the browser runs the frames, one per animation frame; this call does not return and
        // leaves this program (on main's stack) alive for them.
        pageProgram = this;
        emscripten_set_main_loop_arg(pageFrame, this, 0, true);
    }
#endif
    using Clock = std::chrono::steady_clock;
    constexpr auto kMinFrame = std::chrono::microseconds(16'600); // a window: at most ~60 frames a second
    while (true) {
        const auto began = Clock::now();
        if (!iterate()) break;
        if (!window_) continue;
        const auto spent = Clock::now() - began;
        if (spent < kMinFrame) std::this_thread::sleep_for(kMinFrame - spent);
    }
    return endLoop();
}

void Program::beginLoop() {
    if (!options_.headless && !openWindow()) {
        std::printf("roadcrew: the window did not open; playing headless\n");
        std::fflush(stdout);
    }
    lastFrame_ = std::chrono::steady_clock::now();
}

bool Program::openWindow() {
    WindowSettings ws;
    ws.width = options_.width;
    ws.height = options_.height;
    ws.fullscreen = options_.fullscreen;
    ws.vsync = options_.vsync;
    std::string error;
    auto window = Window::create(ws, &error);
    if (!window) return false;
    window_ = window.get();
    surface_ = std::move(window);
    window_->attachInput(input_.get());
    // Focus lost or iconified: the game goes to the background (store persisted, audio held).
    window_->setAppStateCallback([this](bool background) { runtime_->setAppInBackground(background); });
    // A phone's tilt, for the tilt steering scheme.
    window_->setMotionCallback(
        [this](const glm::vec3& gravity) { runtime_->device().setAccelerometer(gravity); });
    window_->setMotionDeniedCallback([this] { runtime_->device().setMotionDenied(true); });
    renderer_ = std::make_unique<Renderer>(*runtime_, *window_);
    if (adOverlay_) adOverlay_->setRenderer(renderer_.get());
    // A player answers the consent form; it does not answer itself as in headless runs.
    if (ads::SandboxAdNetwork* network = services_->ads())
        network->settings().consentFormAutoCloseSeconds = 0.0;
    OpenAlBackend::install(*runtime_); // silent, with a warning, when there is no sound device
#ifdef __EMSCRIPTEN__
    // Pages open in a new tab of the browser, without a hold on this one.
    runtime_->device().setUrlOpener([](const std::string& url) { return rc_web_open_url(url.c_str()) != 0; });
#else
    runtime_->device().useDesktopOpener(); // RATE US, MORE GAMES, PRIVACY open the browser or store
#endif
    return true;
}

bool Program::iterate() {
    if (!window_) {
        if (shouldStop()) return false;
        frame(options_.frameTime);
        return true;
    }
    if (window_->shouldClose() || shouldStop()) return false;
    window_->pollEvents();
    const auto now = std::chrono::steady_clock::now();
    // Real time, held within a tenth of a second so a stall (a dragged window, a hidden page) does not
    // jump the game.
    const double dt = std::clamp(std::chrono::duration<double>(now - lastFrame_).count(), 0.0, 0.1);
    lastFrame_ = now;
    frame(dt);
    window_->swapBuffers();
    return true;
}

int Program::endLoop() {
    if (recorder_) recorder_->finish();
    if (window_) window_->attachInput(nullptr);
    return exitCode();
}

int Program::exitCode() const {
    if (!failedScene_.empty()) {
        logError("the run ended after scene \"" + failedScene_ + "\" failed to load");
        return 1;
    }
    if (!options_.screenshots.empty()) {
        if (screenshotFailed_) return 1;
        bool missing = false;
        for (size_t i = 0; i < options_.screenshots.size(); ++i) {
            if (shotTaken_[i]) continue;
            const ScreenshotRequest& shot = options_.screenshots[i];
            const char* moment =
                shot.moment == ScreenshotRequest::Moment::Half ? "the level's progress bar never reached half"
                : shot.moment == ScreenshotRequest::Moment::Complete ? "the completion panel never showed"
                                                                     : nullptr;
            logError("screenshot " + shot.path + " not taken: " +
                     (moment ? std::string(moment)
                             : "game time reached only " + std::to_string(runtime_->time().time) + " s of " +
                                   std::to_string(shot.at) + " s"));
            missing = true;
        }
        if (missing) return 1;
        return 0; // a run cut short by its screenshots is not judged further
    }
    if (autopilot_) {
        const int wanted = options_.lastLevel - options_.firstLevel + 1;
        if (autopilot_->levelsCompleted() < wanted) {
            logError("autopilot completed " + std::to_string(autopilot_->levelsCompleted()) + " of " +
                     std::to_string(wanted) + " levels");
            return 3;
        }
    }
    return 0;
}

#ifdef __EMSCRIPTEN__
/// For the page's console and its tests: one line on the output about the machine the player drives now
/// ("vehicle: <path> position x y z speed s km/h steer d deg throttle t"), or "vehicle: none".
extern "C" EMSCRIPTEN_KEEPALIVE void rc_web_report() {
    if (!pageProgram) return;
    Runtime& rt = pageProgram->runtime();
    const VehicleController* v = VehicleController::activePlayer(rt.scene());
    if (!v) {
        std::printf("vehicle: none\n");
    } else {
        const glm::vec3 p = v->object().transform().position();
        std::printf("vehicle: %s position %.3f %.3f %.3f speed %.2f km/h steer %.2f deg throttle %.2f\n",
                    v->object().path().c_str(), p.x, p.y, p.z, v->speedKmh(), v->steerAngleDegrees(),
                    v->throttleInput());
    }
    std::fflush(stdout);
}

/// For the page's console and its tests: where the UI element at `path` (a path or a bare name, as in
/// scripts: "Canvas/MainMenu/PlayButton", "Gas") is on the page now, as "locate: <path> x y" in CSS pixels
/// of the canvas; "locate: <path> blocked" while a touch there would reach something else (an ad over it,
/// another element on top); "locate: <path> none" while it is missing, inactive or off every canvas.
extern "C" EMSCRIPTEN_KEEPALIVE void rc_web_locate(const char* path) {
    if (!pageProgram || !path) return;
    Runtime& rt = pageProgram->runtime();
    InputRouter& input = pageProgram->input();
    const Object* o = findPath(rt, path);
    glm::vec2 pixel{0.0f};
    if (!o || !o->activeInHierarchy() || !input.centrePixelOf(*o, pixel)) {
        std::printf("locate: %s none\n", path);
    } else if ((input.overlay() && input.overlay()->overlayTakesAllInput()) ||
               !input.hitTest(pixel).control || &input.hitTest(pixel).control->object() != o) {
        std::printf("locate: %s blocked\n", path);
    } else {
        double cssW = 0.0, cssH = 0.0;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        const glm::ivec2 fb = input.viewportSize();
        const double sx = fb.x > 0 ? cssW / fb.x : 1.0, sy = fb.y > 0 ? cssH / fb.y : 1.0;
        std::printf("locate: %s %.1f %.1f\n", path, pixel.x * sx, pixel.y * sy);
    }
    std::fflush(stdout);
}
#endif

} // namespace rc::app
