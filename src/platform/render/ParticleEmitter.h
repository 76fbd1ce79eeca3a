/// ParticleEmitter: a stream of simple particles (exhaust smoke, dust, water
/// spray, celebration confetti) leaving its object.
///
/// Particles start inside a sphere of `emitRadius` around the object, fly
/// along the object's local `direction` within a cone of `spread` degrees at
/// `speed` m/s, slow down by `drag` (1/s), fall by `gravity` (m/s², negative
/// rises), and fade from `startColor`/`startSize` to `endColor`/`endSize`
/// (metres) over their `lifetime` (seconds). They live in world space, so a
/// moving machine leaves its smoke behind.
///
/// A `preset` fills every field the scene file does not set (code can call
/// `setPreset`, which sets them all). The emitter emits `rate` particles per
/// second of game time while `emitting` (true at start; `play()` / `stop()`;
/// stopped particles finish their lives). Particles move only in its
/// per-frame update, so a time scale of 0 freezes them; when its object
/// goes inactive (an effect switched off) every particle vanishes at once.
/// Emission is seeded (`seed`, 0 = from the object's path), so runs repeat.
#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

template <class T> class TypeBuilder;

enum class ParticlePreset { Custom, Smoke, Dust, WaterSpray, Celebration };
enum class ParticleShape { Soft, Confetti };

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float rotation = 0.0f; ///< radians, around the view axis
    float spin = 0.0f;     ///< radians per second
    glm::vec3 tint{1.0f};  ///< per-particle colour factor (confetti hues)
};

class ParticleEmitter : public Component {
  public:
    ParticlePreset preset = ParticlePreset::Smoke;
    bool emitting = true;
    float rate = 18.0f;
    float lifetime = 1.6f;
    float lifetimeJitter = 0.25f; ///< fraction of `lifetime` each particle may differ by
    float speed = 1.2f;
    float spread = 12.0f;
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float gravity = -0.6f;
    float drag = 0.8f;
    float emitRadius = 0.05f;
    float startSize = 0.25f;
    float endSize = 1.1f;
    glm::vec4 startColor{0.25f, 0.25f, 0.25f, 0.55f};
    glm::vec4 endColor{0.5f, 0.5f, 0.5f, 0.0f};
    bool colorful = false; ///< each particle gets its own bright hue
    ParticleShape shape = ParticleShape::Soft;
    int maxParticles = 60;
    int seed = 0;

    void play() { emitting = true; }
    void stop() { emitting = false; }
    void clear() { particles_.clear(); }
    bool isEmitting() const { return emitting; }
    bool isAlive() const { return emitting || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Sets every tunable field to the preset's values.
    void setPreset(ParticlePreset p);

    /// Size and colour of a particle at its age now.
    float sizeOf(const Particle& p) const;
    glm::vec4 colorOf(const Particle& p) const;

    void onCreate() override;
    void onDestroy() override;
    void onDisable() override;
    void update() override;

    static void describe(TypeBuilder<ParticleEmitter>& t);

  private:
    friend struct ParticleEmitterFields;
    void applyPreset(ParticlePreset p, bool keepOverridden);
    void emitOne();
    float random01();

    std::vector<Particle> particles_;
    float emitDebt_ = 0.0f;
    uint32_t rng_ = 0;
    uint32_t overridden_ = 0; ///< fields the scene file set, one bit each
    bool registered_ = false;
};

} // namespace rc
