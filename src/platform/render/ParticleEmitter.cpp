/*
 * Simulates a stream of particles on the CPU, from scene fields to the size and colour of each
 * particle. The readers registered by describe mark in overridden_ which fields the scene set;
 * onCreate relies on those marks to fill the rest from the preset, then seeds the generator and
 * registers with the RenderWorld. After that, update moves and ages particles_, drops the dead and
 * emits new ones through emitOne. sizeOf and colorOf store nothing: they derive the look from a
 * particle's age and the emitter's current fields, so changing a field also changes particles
 * already in flight.
 */
#include "platform/render/ParticleEmitter.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rc {

namespace {

// Bits of `overridden_`: one per tunable field, in the order of `Values`.
enum Field : uint32_t {
    // These are bit positions, not masks; users shift them as 1u << f, so they must stay below 32.
    kRate,
    kLifetime,
    kLifetimeJitter,
    kSpeed,
    kSpread,
    kDirection,
    kGravity,
    kDrag,
    kEmitRadius,
    kStartSize,
    kEndSize,
    kStartColor,
    kEndColor,
    kColorful,
    kShape,
    kMaxParticles
};

// presetValues fills this by position, so the member order must match its lists. Two swapped
// floats would still compile.
struct Values {
    float rate, lifetime, lifetimeJitter, speed, spread;
    glm::vec3 direction;
    float gravity, drag, emitRadius, startSize, endSize;
    glm::vec4 startColor, endColor;
    bool colorful;
    ParticleShape shape;
    int maxParticles;
};

Values presetValues(ParticlePreset p) {
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    switch (p) {
    case ParticlePreset::Dust:
        return {25.0f,
                1.2f,
                0.3f,
                1.5f,
                60.0f,
                up,
                0.5f,
                1.5f,
                0.4f,
                0.3f,
                1.4f,
                {0.62f, 0.52f, 0.38f, 0.6f},
                {0.70f, 0.62f, 0.50f, 0.0f},
                false,
                ParticleShape::Soft,
                60};
    case ParticlePreset::WaterSpray:
        return {80.0f,
                0.9f,
                0.2f,
                5.0f,
                15.0f,
                up,
                9.81f,
                0.2f,
                0.05f,
                0.08f,
                0.3f,
                {0.75f, 0.88f, 1.0f, 0.7f},
                {0.85f, 0.93f, 1.0f, 0.0f},
                false,
                ParticleShape::Soft,
                150};
    case ParticlePreset::Celebration:
        return {60.0f,
                2.5f,
                0.3f,
                9.0f,
                30.0f,
                up,
                6.0f,
                0.6f,
                0.2f,
                0.25f,
                0.25f,
                {1.0f, 1.0f, 1.0f, 1.0f},
                {1.0f, 1.0f, 1.0f, 0.0f},
                true,
                ParticleShape::Confetti,
                200};
    case ParticlePreset::Smoke:
    case ParticlePreset::Custom:
        break;
    }
    // Smoke's values, equal to the member defaults in the header, so a Custom emitter with no
    // fields set looks like Smoke. Gravity is negative because update subtracts it, which makes
    // the smoke rise.
    return {18.0f,
            1.6f,
            0.25f,
            1.2f,
            12.0f,
            up,
            -0.6f,
            0.8f,
            0.05f,
            0.25f,
            1.1f,
            {0.25f, 0.25f, 0.25f, 0.55f},
            {0.5f, 0.5f, 0.5f, 0.0f},
            false,
            ParticleShape::Soft,
            60};
}

// Maps h in 0..1 around the colour wheel at full saturation: 0 gives red (1, 0, 0), 1/3 green, 1/2
// cyan (0, 1, 1) and 2/3 blue. The clamps cut the three ramps to 0..1.
glm::vec3 hue(float h) {
    const float r = std::clamp(std::abs(h * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
    const float g = std::clamp(2.0f - std::abs(h * 6.0f - 2.0f), 0.0f, 1.0f);
    const float b = std::clamp(2.0f - std::abs(h * 6.0f - 4.0f), 0.0f, 1.0f);
    return {r, g, b};
}

} // namespace

void ParticleEmitter::applyPreset(ParticlePreset p, bool keepOverridden) {
    if (p == ParticlePreset::Custom) return;
    const Values v = presetValues(p);
    auto set = [&](Field f, auto& member, const auto& value) {
        // With keepOverridden, a field whose bit is set keeps the scene's value; without it, the
        // preset replaces everything.
        if (!keepOverridden || !(overridden_ & (1u << f))) member = value;
    };
    set(kRate, rate, v.rate);
    set(kLifetime, lifetime, v.lifetime);
    set(kLifetimeJitter, lifetimeJitter, v.lifetimeJitter);
    set(kSpeed, speed, v.speed);
    set(kSpread, spread, v.spread);
    set(kDirection, direction, v.direction);
    set(kGravity, gravity, v.gravity);
    set(kDrag, drag, v.drag);
    set(kEmitRadius, emitRadius, v.emitRadius);
    set(kStartSize, startSize, v.startSize);
    set(kEndSize, endSize, v.endSize);
    set(kStartColor, startColor, v.startColor);
    set(kEndColor, endColor, v.endColor);
    set(kColorful, colorful, v.colorful);
    set(kShape, shape, v.shape);
    set(kMaxParticles, maxParticles, v.maxParticles);
}

void ParticleEmitter::setPreset(ParticlePreset p) {
    preset = p;
    applyPreset(p, false);
}

float ParticleEmitter::random01() {
    // xorshift32: small, fast and the same on every platform.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    // Dividing all 32 bits could round up to 1.
    return float(rng_ >> 8) / float(1u << 24);
}

// The order and number of random01 calls decide the whole sequence: adding or moving a draw
// changes every later particle for a given seed.
void ParticleEmitter::emitOne() {
    Particle p;
    const Transform& t = transform();
    // A point in the emission sphere.
    glm::vec3 offset{random01() * 2.0f - 1.0f, random01() * 2.0f - 1.0f, random01() * 2.0f - 1.0f};
    // The offset is drawn from a cube, and points outside the unit sphere are pulled onto its
    // surface, so no particle starts farther out than emitRadius.
    if (glm::length(offset) > 1.0f) offset = glm::normalize(offset);
    p.position = t.position() + offset * emitRadius;
    // A direction in the cone around the emitter's axis.
    glm::vec3 axis =
        t.rotation() * (glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, 1, 0));
    // The helper must not be parallel to the axis, or the cross product would be zero and
    // normalising it would give NaN. An upward axis (y = 1) therefore takes X.
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 w = glm::cross(axis, u);
    const float cone = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
    // instead of crowding them at the axis. spread is the half angle: at 60 degrees cos(cone) is
    // 0.5, and a draw of 0.5 gives cosTheta 0.75, about 41 degrees off the axis.
    const float cosTheta = 1.0f - random01() * (1.0f - std::cos(cone));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random01() * 2.0f * std::numbers::pi_v<float>;
    const glm::vec3 dir = axis * cosTheta + (u * std::cos(phi) + w * std::sin(phi)) * sinTheta;
    p.velocity = dir * speed * (0.8f + 0.4f * random01());
    // A lifetime of 1.6 with jitter 0.25 gives 1.2 to 2.0 seconds. The floor of 0.05 keeps sizeOf
    // and colorOf from dividing by zero.
    p.lifetime = std::max(0.05f, lifetime * (1.0f + lifetimeJitter * (random01() * 2.0f - 1.0f)));
    p.rotation = random01() * 2.0f * std::numbers::pi_v<float>;
    p.spin = (random01() * 2.0f - 1.0f) * (shape == ParticleShape::Confetti ? 8.0f : 0.6f);
    p.tint = colorful ? hue(random01()) : glm::vec3(1.0f);
    particles_.push_back(p);
}

void ParticleEmitter::update() {
    const float dt = runtime().time().deltaTime;
    if (dt <= 0.0f) return;
    // Age and move.
    const float damping = std::exp(-std::max(0.0f, drag) * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // The exponential factor makes damping independent of the frame rate: two half steps
        // multiply to the same factor as one whole step.
        p.velocity *= damping;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Dead particles go before emission, so their slots count as free in this same frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    // Emit.
    if (!emitting) {
        emitDebt_ = 0.0f;
        return;
    }
    // Carries the fraction of a particle between frames. At rate 18 and 1/60 s each frame adds
    // 0.3, so the fourth reaches 1.2, emits one and keeps 0.2.
    emitDebt_ += std::max(0.0f, rate) * dt;
    const size_t cap = size_t(std::max(0, maxParticles));
    while (emitDebt_ >= 1.0f) {
        emitDebt_ -= 1.0f;
        // The debt is paid even when the cap is reached; otherwise it would pile up and burst out
        // once slots came free.
        if (particles_.size() < cap) emitOne();
    }
}

float ParticleEmitter::sizeOf(const Particle& p) const {
    const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize + (endSize - startSize) * k;
}

glm::vec4 ParticleEmitter::colorOf(const Particle& p) const {
    const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    glm::vec4 c = startColor + (endColor - startColor) * k;
    // The tint scales only the rgb part, so the fade in alpha is the same for every hue.
    return {glm::vec3(c) * p.tint, c.a};
}

void ParticleEmitter::onCreate() {
    applyPreset(preset, true);
    uint32_t h = uint32_t(seed);
    // Seed 0 hashes the object's path with 32-bit FNV-1a, so emitters on different paths normally
    // differ while each repeats from run to run.
    if (h == 0) {
        h = 2166136261u;
        for (char ch : object().path())
            h = (h ^ uint8_t(ch)) * 16777619u;
    }
    // A xorshift state of 0 would stay 0 forever, so it is replaced by 1.
    rng_ = h ? h : 1u;
    RenderWorld::of(runtime()).add(this);
    registered_ = true;
}

void ParticleEmitter::onDestroy() {
    if (registered_) RenderWorld::of(runtime()).remove(this);
    registered_ = false;
}

// rng_ is left alone, so an effect switched on again continues its random sequence instead of
// replaying it.
void ParticleEmitter::onDisable() {
    particles_.clear();
    emitDebt_ = 0.0f;
}

// Field readers that remember which fields the scene file set, so the preset
// fills only the others.
struct ParticleEmitterFields {
    template <class V>
    static void plain(TypeBuilder<ParticleEmitter>& t, const char* name, V ParticleEmitter::*member,
                      uint32_t bit) {
        t.custom(name, [member, bit](ParticleEmitter& e, const nlohmann::json& j, LoadContext& ctx) {
            Status s = FieldCodec<V>::read(j, e.*member, ctx);
            // The bit is set only after a successful read, so the preset still fills a field whose
            // value was rejected.
            if (s) e.overridden_ |= 1u << bit;
            return s;
        });
    }
    static void color(TypeBuilder<ParticleEmitter>& t, const char* name, glm::vec4 ParticleEmitter::*member,
                      uint32_t bit) {
        t.custom(name, [member, bit](ParticleEmitter& e, const nlohmann::json& j, LoadContext&) {
            Status s = readColor(j, e.*member);
            if (s) e.overridden_ |= 1u << bit;
            return s;
        });
    }
};

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& t) {
    t.enumField("preset", &ParticleEmitter::preset,
                {{"Custom", ParticlePreset::Custom},
                 {"Smoke", ParticlePreset::Smoke},
                 {"Dust", ParticlePreset::Dust},
                 {"WaterSpray", ParticlePreset::WaterSpray},
                 {"Celebration", ParticlePreset::Celebration}});
    // emitting and seed have no bit because no preset touches them.
    t.field("emitting", &ParticleEmitter::emitting);
    t.field("seed", &ParticleEmitter::seed);
    using F = ParticleEmitterFields;
    auto plain = [&t](const char* name, auto member, Field bit) { F::plain(t, name, member, bit); };
    auto color = [&t](const char* name, glm::vec4 ParticleEmitter::*member, Field bit) {
        F::color(t, name, member, bit);
    };
    plain("rate", &ParticleEmitter::rate, kRate);
    plain("lifetime", &ParticleEmitter::lifetime, kLifetime);
    plain("lifetimeJitter", &ParticleEmitter::lifetimeJitter, kLifetimeJitter);
    plain("speed", &ParticleEmitter::speed, kSpeed);
    plain("spread", &ParticleEmitter::spread, kSpread);
    plain("direction", &ParticleEmitter::direction, kDirection);
    plain("gravity", &ParticleEmitter::gravity, kGravity);
    plain("drag", &ParticleEmitter::drag, kDrag);
    plain("emitRadius", &ParticleEmitter::emitRadius, kEmitRadius);
    plain("startSize", &ParticleEmitter::startSize, kStartSize);
    plain("endSize", &ParticleEmitter::endSize, kEndSize);
    color("startColor", &ParticleEmitter::startColor, kStartColor);
    color("endColor", &ParticleEmitter::endColor, kEndColor);
    plain("colorful", &ParticleEmitter::colorful, kColorful);
    plain("maxParticles", &ParticleEmitter::maxParticles, kMaxParticles);
    t.custom("shape", [](ParticleEmitter& e, const nlohmann::json& j, LoadContext&) {
        if (j.is_string() && (j.get<std::string>() == "Soft" || j.get<std::string>() == "Confetti")) {
            e.shape = j.get<std::string>() == "Soft" ? ParticleShape::Soft : ParticleShape::Confetti;
            e.overridden_ |= 1u << kShape;
            return Status{};
        }
        return Status::failure("expected \"Soft\" or \"Confetti\", got " + j.dump());
    });
    t.op("Play", &ParticleEmitter::play);
    t.op("Stop", &ParticleEmitter::stop);
}

} // namespace rc
