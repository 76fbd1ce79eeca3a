/*
 * Scrolls a texture from the game clock and ends the game on the player's contact, using the
 * object's own tag as the armed state.
 */
#include "machines/waterMoving.h"

#include "flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/MeshRenderer.h"

void waterMoving::update() {
    auto* surface = object().getComponent<rc::MeshRenderer>();
    if (!surface) {
        // The flag limits the error to one log entry, though update runs every frame.
        if (!surfaceReported_)
            rc::logError("waterMoving on " + object().path() +
                         ": no MeshRenderer to scroll; the water stands still");
        surfaceReported_ = true;
        return;
    }
    // With speed 0.5, the offset at 10 seconds is 5.
    const float t = static_cast<float>(runtime().time().time);
    surface->setTextureOffset(rc::MeshRenderer::kMainTex, {0.0f, t * speed});
}

void waterMoving::onTriggerEnter(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!object().compareTag(kHazardTag) || !other || !other->compareTag(kPlayerTag)) return;
    if (GameManager* gm = GameManager::instance.get()) {
        gm->GameOver();
    } else {
        rc::logError("waterMoving on " + object().path() + ": no GameManager to fail the level");
    }
    // Runs without a GameManager too, so later contacts fail the tag test above and log nothing
    // more.
    object().setTag(kDisarmedTag);
}

void waterMoving::describe(rc::TypeBuilder<waterMoving>& t) {
    t.field("speed", &waterMoving::speed);
}
