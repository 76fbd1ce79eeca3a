/*
 * Queues raw input as it is reported and plays it once a frame against the current UI layout. A
 * pointer-down goes to the overlay, starts a look drag or is captured by a control; later moves
 * and the up follow that choice, and captures end in releaseCapture(), which decides whether a
 * click happens. Key events update the held keys and may click a pause button at once, while axes
 * are written after the queue is drained. The handlers share one cached layout, marked stale
 * before each event because the one before may have changed the scene.
 */
#include "platform/render/InputRouter.h"

#include "platform/core/ComponentRegistry.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/KeyBindings.h"
#include "platform/render/KeyHint.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Widgets.h"

#include <algorithm>

namespace rc {

namespace {

// Edges count as inside, with x, y the low corner and z, w the size: (10, 20, 100, 50) holds the
// point (110, 70) but not (111, 70).
bool inside(const glm::vec4& r, const glm::vec2& p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

PointerTarget* pointerTargetOf(const Object& o) {
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<PointerTarget*>(c.get()); t && c->enabled()) return t;
    return nullptr;
}

// Looser than controlOf(): a PointerTarget that refuses pointers still counts here, so it hides
// what lies beneath while the search for a control goes on to its parents.
bool isRaycastElement(const Object& o) {
    if (auto* img = o.getComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return true;
    if (auto* s = o.getComponent<Slider>(); s && s->enabled()) return true;
    return pointerTargetOf(o) != nullptr;
}

/// The control on an object that takes pointers: Button, then Slider, then PointerTarget.
Component* controlOf(const Object& o) {
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return b;
    if (auto* s = o.getComponent<Slider>(); s && s->enabled()) return s;
    if (auto* t = pointerTargetOf(o); t && t->acceptsPointers()) return dynamic_cast<Component*>(t);
    return nullptr;
}

// Only x matters: with the rectangle at x 100 and 200 wide, a pointer at 150 sets 0.25, and one
// dragged past either end stays at 0 or 1. The width test avoids a division by zero.
void slideTo(Slider& s, const glm::vec4& rect, const glm::vec2& pos) {
    if (!s.interactable || rect.z <= 0.0f) return;
    s.setNormalizedValue(std::clamp((pos.x - rect.x) / rect.z, 0.0f, 1.0f));
}

bool isPauseButton(const Button& b) {
    const std::string& n = b.object().name();
    if (n == "PauseButton" || n == "BackButton" || n == "CloseButton") return true;
    auto* hint = b.object().getComponent<KeyHint>();
    return hint && hint->keyBinding == "Pause";
}

} // namespace

InputRouter::InputRouter(Runtime& runtime) : runtime_(runtime) {
    runtime_.addSystem(this);
}

InputRouter::~InputRouter() {
    runtime_.removeSystem(this);
}

// The recorder gets the size as reported, while the router keeps at least 1 by 1. The scale
// settings get the same clamped size, so both inputs of layout() agree.
void InputRouter::setViewportSize(const glm::ivec2& pixels) {
    if (recorder_) recorder_->recordViewport(pixels);
    viewport_ = glm::max(pixels, glm::ivec2(1));
    UiScaleSettings::of(runtime_).screen = viewport_;
}

void InputRouter::pointerDown(int id, const glm::vec2& p) {
    if (recorder_) recorder_->recordPointer(InputRecorder::Pointer::Down, id, p);
    queue_.push_back({EventKind::Down, id, p, Key::Unknown});
}
void InputRouter::pointerMove(int id, const glm::vec2& p) {
    if (recorder_) recorder_->recordPointer(InputRecorder::Pointer::Move, id, p);
    queue_.push_back({EventKind::Move, id, p, Key::Unknown});
}
void InputRouter::pointerUp(int id, const glm::vec2& p) {
    if (recorder_) recorder_->recordPointer(InputRecorder::Pointer::Up, id, p);
    queue_.push_back({EventKind::Up, id, p, Key::Unknown});
}
// Both events are handled in one frame: the down captures the control and the up releases it at
// the same pixel, which is enough for a click.
void InputRouter::tap(const glm::vec2& p, int id) {
    pointerDown(id, p);
    pointerUp(id, p);
}
// Queued like the rest, so an up reported before the cancel still clicks.
void InputRouter::cancelPointers() {
    if (recorder_) recorder_->recordCancelPointers();
    queue_.push_back({EventKind::Cancel, 0, {}, Key::Unknown});
}
void InputRouter::keyDown(Key k) {
    if (recorder_) recorder_->recordKey(k, true);
    // Key::Count is one past the end of keys_, which handle() indexes with the key, so it must
    // never enter the queue.
    if (k != Key::Unknown && k != Key::Count) queue_.push_back({EventKind::KeyDown, 0, {}, k});
}
void InputRouter::keyUp(Key k) {
    if (recorder_) recorder_->recordKey(k, false);
    if (k != Key::Unknown && k != Key::Count) queue_.push_back({EventKind::KeyUp, 0, {}, k});
}
void InputRouter::releaseKeys() {
    if (recorder_) recorder_->recordReleaseKeys();
    queue_.push_back({EventKind::ReleaseKeys, 0, {}, Key::Unknown});
}
// A state, not an event: updateActions() sees just the latest one, so a press that comes and goes
// between two frames has no effect.
void InputRouter::setGamepad(const GamepadState& pad) {
    if (recorder_) recorder_->recordGamepad(pad);
    pad_ = pad;
}

// --- layout and hit testing

const std::vector<UiCanvasLayout>& InputRouter::layout() const {
    // Built on first use after being marked stale. References into the result hold only until the
    // next rebuild.
    if (!layoutValid_) {
        layout_ = UiLayout::build(runtime_.scene(), viewport_, UiScaleSettings::of(runtime_));
        layoutValid_ = true;
    }
    return layout_;
}

// On false, `rect` and `frame` are left as the caller set them. The rectangle is in canvas units;
// `frame` converts pixels to match.
bool InputRouter::rectOf(const Object& o, glm::vec4& rect, CanvasFrame& frame) const {
    for (auto& canvas : layout())
        for (auto& n : canvas.nodes)
            if (n.object == &o) {
                rect = n.rect;
                frame = canvas.frame;
                return true;
            }
    return false;
}

bool InputRouter::centrePixelOf(const Object& element, glm::vec2& pixel) const {
    layoutValid_ = false;
    glm::vec4 rect{0.0f};
    CanvasFrame frame;
    if (!rectOf(element, rect, frame)) return false;
    const glm::vec2 centre{rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f};
    // Canvas y grows upward and pixel y downward, hence the flip: centre y 100 at scale 2 in a
    // 720-pixel-high framebuffer gives 720 - 200 = 520.
    pixel = {centre.x * frame.scale, float(frame.framebuffer.y) - centre.y * frame.scale};
    return true;
}

InputRouter::Hit InputRouter::hitTest(const glm::vec2& pixel) const {
    layoutValid_ = false;
    Hit hit;
    const auto& canvases = layout();
    // Canvases and nodes are walked backwards so that what is drawn last is tested first.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        const glm::vec2 pos = c->frame.toCanvas(pixel);
        // Node 0 is neither tested nor searched for a control; the parent walk below ends there
        // too.
        for (int i = int(c->nodes.size()) - 1; i >= 1; --i) {
            const UiNode& n = c->nodes[size_t(i)];
            if (!isRaycastElement(*n.object) || !inside(n.rect, pos)) continue;
            hit.element = n.object;
            hit.position = pos;
            // An image inside a button finds the button this way. The rectangle returned is the
            // control's, not the hit element's, since presses and slider positions are measured
            // against it.
            for (int k = i; k >= 1; k = c->nodes[size_t(k)].parent) {
                if (Component* control = controlOf(*c->nodes[size_t(k)].object)) {
                    hit.control = control;
                    hit.rect = c->nodes[size_t(k)].rect;
                    break;
                }
            }
            return hit;
        }
    }
    return hit;
}

// --- frame

void InputRouter::sampleInput() {
    // Runs before the events, so a control that went inactive since the last frame is let go
    // without a click even if its up is already queued.
    dropInactiveCaptures();
    if (overlay_ && overlay_->overlayTakesAllInput() && !captures_.empty()) {
        // Something covers the game now: held controls let go without a click.
        auto captures = std::move(captures_);
        // The captures are moved out before the loop so that callbacks can't disturb the map being
        // walked; clear() is needed because a moved-from map has no guaranteed content.
        captures_.clear();
        for (auto& [id, c] : captures)
            releaseCapture(id, c, false, c.last, false);
    }
    std::vector<Event> events;
    // Input reported by a handler lands in the emptied queue_ and waits for the next frame,
    // instead of growing the list being walked.
    events.swap(queue_);
    for (const Event& e : events) {
        layoutValid_ = false;
        handle(e);
    }
    layoutValid_ = false;
    // Must follow all events and precede the clear: a key that went down and up this frame
    // survives only in latched_.
    updateActions();
    latched_.clear();
}

// Captures are dropped without telling their controls, which go with the scene. Held keys and
// overlay pointers carry over.
void InputRouter::sceneUnloading() {
    captures_.clear();
    lookDrags_.clear();
    layoutValid_ = false;
}

void InputRouter::handle(const Event& e) {
    switch (e.kind) {
    case EventKind::Down:
        handlePointerDown(e);
        break;
    case EventKind::Move:
        handlePointerMove(e, false);
        break;
    case EventKind::Up:
        handlePointerMove(e, true);
        break;
    case EventKind::Cancel: {
        // A cancel event carries no position, so the overlay gets pixel (0, 0) here with
        // `cancelled` set.
        for (int id : overlayPointers_)
            if (overlay_) overlay_->overlayPointerUp(id, e.pixel, true);
        overlayPointers_.clear();
        lookDrags_.clear();
        auto captures = std::move(captures_);
        captures_.clear();
        for (auto& [id, c] : captures)
            releaseCapture(id, c, false, c.last, false);
        break;
    }
    case EventKind::KeyDown: {
        const bool wasHeld = keys_[size_t(e.key)];
        // Recorded even while the overlay covers the game, so a key still down when it leaves
        // drives its axis again, but without a latch or a pause click.
        keys_[size_t(e.key)] = true;
        if (wasHeld || (overlay_ && overlay_->overlayTakesAllInput())) break; // key repeat, or covered
        for (auto& b : KeyBindings::table())
            if (std::find(b.keys.begin(), b.keys.end(), e.key) != b.keys.end()) latched_.push_back(b.action);
        // Clicks within the event order, so later events of this frame meet the screen the click
        // left behind.
        handleCommandKey(e.key);
        break;
    }
    case EventKind::KeyUp:
        keys_[size_t(e.key)] = false;
        break;
    case EventKind::ReleaseKeys:
        keys_.fill(false);
        break;
    }
}

void InputRouter::handlePointerDown(const Event& e) {
    if (captures_.count(e.pointer)) {
        // A second "down" for a pointer that is already down: finish the first one quietly.
        Capture old = captures_[e.pointer];
        // Erased before the release, as in every path that ends a capture, so the control's
        // callbacks run with the pointer already free.
        captures_.erase(e.pointer);
        releaseCapture(e.pointer, old, false, old.last, false);
    }
    if (overlay_ && overlay_->overlayPointerDown(e.pointer, e.pixel, viewport_)) {
        overlayPointers_.push_back(e.pointer);
        return;
    }
    const Hit hit = hitTest(e.pixel);
    if (!hit.element) {
        lookDrags_[e.pointer] = e.pixel; // empty screen: the pointer looks around
        return;
    }
    // A blocked pointer is put in no map, so its later moves and its up are ignored.
    if (!hit.control) return;
    Capture c;
    // Handles rather than pointers, because the control may be destroyed before the pointer comes
    // up; the users of a capture test for null.
    c.control = hit.control->handleAs<Component>();
    c.object = hit.control->object().handle();
    c.last = hit.position;
    captures_[e.pointer] = c;
    if (auto* b = dynamic_cast<Button*>(hit.control)) {
        // A button that is not interactable still captures the pointer, so the press neither
        // reaches what lies beneath nor starts a look drag.
        b->setPressed(b->interactable);
    } else if (auto* s = dynamic_cast<Slider*>(hit.control)) {
        slideTo(*s, hit.rect, hit.position);
    } else if (auto* t = dynamic_cast<PointerTarget*>(hit.control)) {
        t->onPointerDown({e.pointer, hit.position, {0.0f, 0.0f}, hit.rect, true});
    }
}

void InputRouter::handlePointerMove(const Event& e, bool up) {
    if (auto o = std::find(overlayPointers_.begin(), overlayPointers_.end(), e.pointer);
        o != overlayPointers_.end()) {
        if (!up) return;
        overlayPointers_.erase(o);
        if (overlay_) overlay_->overlayPointerUp(e.pointer, e.pixel, false);
        return;
    }
    if (auto look = lookDrags_.find(e.pointer); look != lookDrags_.end()) {
        // Sums over all events and look pointers of the frame: x going 100, 130, 125 adds 30 - 5 =
        // 25. An up adds its last stretch too.
        lookDelta_ += e.pixel - look->second;
        look->second = e.pixel;
        if (up) lookDrags_.erase(look);
        return;
    }
    auto it = captures_.find(e.pointer);
    if (it == captures_.end()) return;
    Capture c = it->second;
    if (up) {
        captures_.erase(it);
        releaseCapture(e.pointer, c, true, e.pixel, true);
        return;
    }
    Component* control = c.control.get();
    glm::vec4 rect;
    CanvasFrame frame;
    // The control is gone or no longer laid out, so the capture ends here without a click.
    if (!control || !rectOf(control->object(), rect, frame)) {
        captures_.erase(it);
        releaseCapture(e.pointer, c, false, c.last, false);
        return;
    }
    const glm::vec2 pos = frame.toCanvas(e.pixel);
    const bool in = inside(rect, pos);
    if (auto* b = dynamic_cast<Button*>(control)) {
        b->setPressed(in && b->interactable);
    } else if (auto* s = dynamic_cast<Slider*>(control)) {
        slideTo(*s, rect, pos);
    } else if (auto* t = dynamic_cast<PointerTarget*>(control)) {
        t->onPointerDrag({e.pointer, pos, pos - c.last, rect, in});
    }
    it->second.last = pos;
}

// `pixelOrPos` is a framebuffer pixel when `haveNewPos` is true; otherwise callers pass the
// capture's last position, already in canvas units.
void InputRouter::releaseCapture(int pointer, Capture& c, bool clickAllowed, const glm::vec2& pixelOrPos,
                                 bool haveNewPos) {
    Component* control = c.control.get();
    if (!control) return;
    glm::vec4 rect{0.0f};
    CanvasFrame frame;
    const bool laidOut = control->object().activeInHierarchy() && rectOf(control->object(), rect, frame);
    const glm::vec2 pos = (haveNewPos && laidOut) ? frame.toCanvas(pixelOrPos) : c.last;
    const bool in = laidOut && inside(rect, pos);
    if (auto* b = dynamic_cast<Button*>(control)) {
        b->setPressed(false);
        if (clickAllowed && in) b->click();
    } else if (auto* s = dynamic_cast<Slider*>(control)) {
        // A cancelled slider keeps the value it had; only a real release moves it once more.
        if (clickAllowed && laidOut) slideTo(*s, rect, pos);
    } else if (auto* t = dynamic_cast<PointerTarget*>(control)) {
        // Sent on cancels as well, with the inside flag false, so a target can always end its
        // drag.
        t->onPointerUp({pointer, pos, pos - c.last, rect, clickAllowed && in});
    }
}

void InputRouter::dropInactiveCaptures() {
    for (auto it = captures_.begin(); it != captures_.end();) {
        Component* control = it->second.control.get();
        if (control && control->isActiveAndEnabled()) {
            ++it;
            continue;
        }
        Capture c = it->second;
        const int id = it->first;
        // erase() hands back the next entry, which keeps the loop valid while entries are removed.
        it = captures_.erase(it);
        releaseCapture(id, c, false, c.last, false);
    }
}

// --- keys and gamepad

void InputRouter::handleCommandKey(Key key) {
    const KeyBinding* pause = KeyBindings::find("Pause");
    if (pause && std::find(pause->keys.begin(), pause->keys.end(), key) != pause->keys.end()) clickPause();
}

void InputRouter::clickPause() {
    // The topmost candidate in drawing order is the one the player sees.
    const auto& canvases = layout();
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c)
        for (auto n = c->nodes.rbegin(); n != c->nodes.rend(); ++n)
            if (auto* b = n->object->getComponent<Button>();
                b && b->isActiveAndEnabled() && b->interactable && isPauseButton(*b)) {
                // Returns at once, since the click may have changed the scene this walk is based
                // on.
                b->click();
                layoutValid_ = false;
                return;
            }
    // Reached when no laid-out button qualified: takes the first match anywhere in the scene.
    for (Button* b : runtime_.scene().findComponents<Button>())
        if (b->isActiveAndEnabled() && b->interactable && isPauseButton(*b)) {
            b->click();
            return;
        }
}

namespace {

/// Where each key-binding row writes: its input axis as an index into `axes` (-1: none). The
/// table is fixed, so this is worked out once and the frame's sums live in plain arrays.
struct BindingSlots {
    std::vector<std::string> axes;
    std::vector<int> axisOf;
    int pauseRow = -1;
};

// For axes {X, Y}, rows on X, none, Y, X get 0, -1, 1, 0. Each non-empty axis of the table must
// appear in KeyBindings::axes(), or its index would run past the sums.
const BindingSlots& bindingSlots() {
    static const BindingSlots slots = [] {
        BindingSlots s;
        s.axes = KeyBindings::axes();
        for (const KeyBinding& b : KeyBindings::table()) {
            const auto it = std::find(s.axes.begin(), s.axes.end(), b.axis);
            s.axisOf.push_back(b.axis.empty() ? -1 : int(it - s.axes.begin()));
            if (b.action == "Pause") s.pauseRow = int(s.axisOf.size()) - 1;
        }
        return s;
    }();
    return slots;
}

} // namespace

void InputRouter::updateActions() {
    // Applies to held hints and the gamepad's pause only; axes take the full amount, so a stick at
    // 0.3 moves its axis without marking the hint held.
    static constexpr float kHeld = 0.5f;
    const bool covered = overlay_ && overlay_->overlayTakesAllInput();
    const BindingSlots& slots = bindingSlots();
    const std::vector<KeyBinding>& table = KeyBindings::table();
    axisSums_.assign(slots.axes.size(), 0.0f);
    held_.assign(table.size(), 0);
    bool padPause = false;
    for (size_t row = 0; row < table.size(); ++row) {
        const KeyBinding& b = table[row];
        float keyAmount = 0.0f, padAmount = 0.0f;
        for (Key k : b.keys)
            if (keys_[size_t(k)]) keyAmount = 1.0f;
        for (GamepadControl g : b.gamepad)
            padAmount = std::max(padAmount, KeyBindings::amount(g, pad_));
        // The larger one counts, not the sum: a key (1) with a stick at 0.4 gives 1. Rows sharing
        // an axis do add up, so values 1 and -1 held together cancel to 0.
        const float amount = covered ? 0.0f : std::max(keyAmount, padAmount);
        const bool latched = std::find(latched_.begin(), latched_.end(), b.action) != latched_.end();
        held_[row] = amount >= kHeld || latched;
        // Looks at the gamepad alone, because a pause key has already clicked through
        // handleCommandKey().
        if (int(row) == slots.pauseRow) padPause = !covered && padAmount >= kHeld;
        if (slots.axisOf[row] >= 0) axisSums_[size_t(slots.axisOf[row])] += b.value * amount;
    }
    // The gamepad's pause fires on its press edge, as keys do on key-down.
    if (padPause && !padPauseHeld_) clickPause();
    // Kept for the next frame's edge test: pause held over frames 0, 1, 1, 0 clicks once, on the
    // second.
    padPauseHeld_ = padPause;

    InputAxes& input = runtime_.input();
    input.set(kLookDragX, lookDelta_.x);
    input.set(kLookDragY, lookDelta_.y);
    lookDelta_ = glm::vec2(0.0f);
    using G = GamepadControl;
    // A factor of 0 still writes the stick and D-pad axes, so no old value lingers while covered.
    const float look = covered ? 0.0f : 1.0f;
    input.set(kLookStickX, look * (KeyBindings::amount(G::RightStickRight, pad_) -
                                   KeyBindings::amount(G::RightStickLeft, pad_)));
    const float rightY =
        look * (KeyBindings::amount(G::RightStickUp, pad_) - KeyBindings::amount(G::RightStickDown, pad_));
    input.set(kLookStickY, rightY);
    input.set(kPadRightX, input.get(kLookStickX));
    input.set(kPadRightY, rightY);
    input.set(kPadDpadX,
              look * (KeyBindings::amount(G::DpadRight, pad_) - KeyBindings::amount(G::DpadLeft, pad_)));
    input.set(kPadDpadY,
              look * (KeyBindings::amount(G::DpadUp, pad_) - KeyBindings::amount(G::DpadDown, pad_)));
    lastWritten_.resize(slots.axes.size(), 0.0f);
    for (size_t i = 0; i < slots.axes.size(); ++i) {
        const float v = std::clamp(axisSums_[i], -1.0f, 1.0f);
        // For sums 1, 0, 0 this writes 1, then 0, then nothing, leaving the third frame's value to
        // other writers.
        if (v != 0.0f || lastWritten_[i] != 0.0f) input.set(slots.axes[i], v);
        lastWritten_[i] = v;
    }
    for (KeyHint* hint : ComponentRegistry<KeyHint>::of(runtime_).items()) {
        if (!hint->isActiveAndEnabled() || hint->keyBinding == "Pause" || hint->keyBinding == "Fullscreen")
            continue;
        const KeyBinding* row = KeyBindings::find(hint->keyBinding);
        // The subtraction gives the row index only because find() points into this same table. A
        // hint with an unknown binding is set not held.
        hint->setHeld(row && held_[size_t(row - table.data())]);
    }
}

} // namespace rc
