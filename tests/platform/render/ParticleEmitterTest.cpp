/*
 * Runs particle emitters in simulated scenes and checks how many particles live, where they are
 * and when they vanish. Each test builds its own context, so clock, time scale and particles never
 * carry over. Tests either advance time with simulate and then read particles(), or, for the fade
 * rules, pass a hand-made particle to sizeOf and colorOf with no time passing.
 */
#include "platform/render/ParticleEmitter.h"
#include "platform/core/Object.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

ParticleEmitter& addEmitter(RuntimeTestContext& ctx, float rate, float lifetime) {
    Object& o = ctx.scene().createObject("Exhaust");
    auto* e = o.addComponent<ParticleEmitter>();
    e->rate = rate;
    e->lifetime = lifetime;
    // Without jitter the expected count is rate times elapsed time, levelling off at rate times
    // lifetime. The cap of 1000 stays far above the 50 reached at most with these settings.
    e->lifetimeJitter = 0.0f;
    e->maxParticles = 1000;
    return *e;
}

} // namespace

TEST(ParticleEmitter, EmitsAtItsRateOverGameTimeAndParticlesExpire) {
    RuntimeTestContext ctx(RuntimeSettings{}, 0.02);
    ParticleEmitter& e = addEmitter(ctx, 50.0f, 1.0f);
    ctx.simulate(0.5);
    EXPECT_NEAR(int(e.particles().size()), 25, 1);
    // Two seconds have now passed: 100 particles emitted, and the half older than one second gone.
    ctx.simulate(1.5);
    // Steady state: one lifetime's worth.
    EXPECT_NEAR(int(e.particles().size()), 50, 2);
    for (const Particle& p : e.particles())
        EXPECT_LT(p.age, p.lifetime);
}

TEST(ParticleEmitter, StopEndsEmissionAndLetsParticlesFinish) {
    RuntimeTestContext ctx(RuntimeSettings{}, 0.02);
    ParticleEmitter& e = addEmitter(ctx, 50.0f, 1.0f);
    ctx.simulate(0.5);
    e.stop();
    EXPECT_FALSE(e.isEmitting());
    const size_t alive = e.particles().size();
    // At 0.7 s in total even the oldest particle is short of its 1 s lifetime, so some must
    // remain.
    ctx.simulate(0.2);
    EXPECT_LE(e.particles().size(), alive);
    EXPECT_GT(e.particles().size(), 0u);
    EXPECT_TRUE(e.isAlive());
    // Now 1.2 s since stop, longer than a lifetime, so the youngest has expired too.
    ctx.simulate(1.0);
    EXPECT_TRUE(e.particles().empty());
    EXPECT_FALSE(e.isAlive());
    e.play();
    ctx.simulate(0.2);
    EXPECT_NEAR(int(e.particles().size()), 10, 1);
}

TEST(ParticleEmitter, TimeScaleZeroFreezesAndDeactivationClears) {
    RuntimeTestContext ctx(RuntimeSettings{}, 0.02);
    ParticleEmitter& e = addEmitter(ctx, 50.0f, 1.0f);
    ctx.simulate(0.4);
    // A copy, since the emitter's own list is read again after the frozen second.
    const std::vector<Particle> before = e.particles();
    ctx.runtime().setTimeScale(0.0f);
    ctx.simulate(1.0);
    ASSERT_EQ(e.particles().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(e.particles()[i].position, before[i].position);
    // Time runs again before the deactivation, so a frozen clock can't explain the empty list.
    ctx.runtime().setTimeScale(1.0f);
    e.object().setActive(false);
    EXPECT_TRUE(e.particles().empty());
    ctx.simulate(0.5);
    EXPECT_TRUE(e.particles().empty());
}

TEST(ParticleEmitter, SmokeRisesSprayFallsAndParticlesStayInWorldSpace) {
    RuntimeTestContext ctx(RuntimeSettings{}, 0.02);
    Object& truck = ctx.scene().createObject("Truck");
    Object& pipe = ctx.scene().createObject("Pipe", &truck);
    pipe.transform().setLocalPosition({0, 2, 0});
    auto* smoke = pipe.addComponent<ParticleEmitter>();
    Object& nozzle = ctx.scene().createObject("Nozzle", &truck);
    auto* spray = nozzle.addComponent<ParticleEmitter>();
    spray->setPreset(ParticlePreset::WaterSpray);
    // Aimed level, so the downward speed checked below has to build up in flight.
    spray->direction = {0, 0, 1};
    ctx.simulate(1.0);
    ASSERT_FALSE(smoke->particles().empty());
    ASSERT_FALSE(spray->particles().empty());
    const Particle& oldSmoke = smoke->particles().front();
    EXPECT_GT(oldSmoke.position.y, 2.3f);
    float lowest = 1e9f;
    for (auto& p : spray->particles())
        lowest = std::min(lowest, p.velocity.y);
    EXPECT_LT(lowest, -2.0f);
    // Moving the truck leaves the smoke where it was.
    const glm::vec3 at = oldSmoke.position;
    truck.transform().setLocalPosition({10, 0, 0});
    // Smoke tied to the truck would jump by 10 along x; the 0.2 margin leaves room for one frame
    // of drift.
    ctx.stepFrame();
    EXPECT_LT(std::abs(smoke->particles().front().position.x - at.x), 0.2f);
}

TEST(ParticleEmitter, SameSeedRepeatsTheSameParticles) {
    auto run = [] {
        RuntimeTestContext ctx(RuntimeSettings{}, 0.02);
        ParticleEmitter& e = addEmitter(ctx, 30.0f, 2.0f);
        e.setPreset(ParticlePreset::Celebration);
        ctx.simulate(1.0);
        // Returns a copy, which outlives the context and its emitter.
        return e.particles();
    };
    const auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    // Two empty lists would match without proving anything.
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].tint, b[i].tint);
    }
}

TEST(ParticleEmitter, SizeAndColourFadeOverALife) {
    RuntimeTestContext ctx;
    ParticleEmitter& e = addEmitter(ctx, 0.0f, 2.0f);
    e.startSize = 1.0f;
    e.endSize = 3.0f;
    e.startColor = {1, 0, 0, 1};
    e.endColor = {0, 0, 1, 0};
    Particle p;
    p.lifetime = 2.0f;
    // Half of the lifetime: size 1 + 0.5 * (3 - 1) = 2, and each colour channel halfway.
    p.age = 1.0f;
    EXPECT_FLOAT_EQ(e.sizeOf(p), 2.0f);
    EXPECT_EQ(e.colorOf(p), glm::vec4(0.5f, 0.0f, 0.5f, 0.5f));
    // Past its lifetime a particle keeps the end size; unclamped, 2.5 lifetimes would give 6.
    p.age = 5.0f;
    EXPECT_FLOAT_EQ(e.sizeOf(p), 3.0f);
}
