// Particles on the CPU: counts over time for a burst, a steady rate, looping, stopping and
// determinism from the scene's seed.
#include "platform/core/GameError.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Runs particle systems in steps of a sixtieth of a second and checks how many particles live,
// when emission ends and where the particles are. A test states its effect as a few JSON fields;
// Make turns them into a template and instantiates it, so the values go through the normal loading
// and its checks. Where randomness matters, two scenes run side by side with equal or different
// seeds. Curves are evaluated directly, without any time passing.
constexpr float FRAME = 1.0f / 60.0f;

class ParticleBurstTest : public ::testing::Test {
protected:
    // Adds the type itself, so the fields hold only what a test cares about. The scene is a
    // parameter because some tests build the same effect in a second one. Errors from loading pass
    // through to the caller.
    ParticleSystem& Make(Scene& scene, const char* fields) {
        nlohmann::json j = nlohmann::json::parse(fields);
        j["type"] = "ParticleSystem";
        auto t = Template::FromJson({{"name", "Effect"}, {"components", nlohmann::json::array({j})}}, "test effect");
        return *scene.Instantiate(*t).GetComponent<ParticleSystem>();
    }
    GameWorld world{GameWorld::Options::SceneOnly(7)};
    Scene& scene = world.GetScene();
};

TEST_F(ParticleBurstTest, BurstCountsOverTime) {
    // Lives last from 0.4 to 1.0 s, so the counts are taken before the shortest can end, between
    // the two, and after the longest.
    ParticleSystem& p =
        Make(scene, R"({ "burstCount": 30, "rateOverTime": 0, "duration": 0.5, "startLifetime": [0.4, 1.0] })");
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_EQ(p.ParticleCount(), 0); // born in the first frame's update
    test_support::RunFrames(scene, 1, FRAME);
    EXPECT_EQ(p.ParticleCount(), 30);
    test_support::RunFrames(scene, 18, FRAME); // 0.32 s: no life is that short
    EXPECT_EQ(p.ParticleCount(), 30);
    test_support::RunFrames(scene, 24, FRAME); // 0.72 s: some lived out their lives
    EXPECT_GT(p.ParticleCount(), 0);
    EXPECT_LT(p.ParticleCount(), 30);
    test_support::RunFrames(scene, 24, FRAME); // 1.12 s: all gone, and no second burst
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying());
}

TEST_F(ParticleBurstTest, RateEmitsItsCountOverTheDuration) {
    // Lives of 5 s outlast the 2.5 s run, so the number alive is the number emitted.
    ParticleSystem& p = Make(scene, R"({ "rateOverTime": 50, "duration": 2, "startLifetime": [5, 5] })");
    test_support::RunFrames(scene, 60, FRAME);
    // 50 a second for 60 frames of 1/60 s; one either way allows for rounding in the summed frame
    // times.
    EXPECT_NEAR(p.ParticleCount(), 50, 1);
    test_support::RunFrames(scene, 90, FRAME);
    EXPECT_NEAR(p.ParticleCount(), 100, 1); // the cycle ended at 2 s
    EXPECT_FALSE(p.IsEmitting());
    EXPECT_TRUE(p.IsPlaying()); // its particles still live
}

TEST_F(ParticleBurstTest, LoopingBurstsEveryCycleUntilStopped) {
    ParticleSystem& p = Make(scene, R"({ "burstCount": 10, "rateOverTime": 0, "duration": 0.5, "looping": true,
                                        "startLifetime": [0.2, 0.2] })");
    int bursts = 0, previous = 0;
    for (int f = 0; f < 90; ++f) {
        scene.Frame(FRAME);
        // A rise in the count marks a burst. This works because lives of 0.2 s end well before the
        // next cycle at 0.5 s, so the count falls back in between.
        if (p.ParticleCount() > previous) ++bursts;
        previous = p.ParticleCount();
    }
    EXPECT_EQ(bursts, 3); // at 0, 0.5 and 1.0 s
    p.Stop();
    EXPECT_FALSE(p.IsEmitting());
    // Half a second is longer than the 0.2 s lives, so the last particles die and nothing replaces
    // them.
    test_support::RunFrames(scene, 30, FRAME);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying());
    // Play after Stop begins a new cycle, so the burst comes with the very next frame.
    p.Play();
    test_support::RunFrames(scene, 1, FRAME);
    EXPECT_EQ(p.ParticleCount(), 10);
}

TEST_F(ParticleBurstTest, NotPlayingOnAwakeWaitsForPlayAndHonoursTheCap) {
    ParticleSystem& p =
        Make(scene, R"({ "playOnAwake": false, "burstCount": 80, "maxParticles": 50, "rateOverTime": 0 })");
    test_support::RunFrames(scene, 5, FRAME);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsPlaying());
    p.Play();
    test_support::RunFrames(scene, 1, FRAME);
    // The burst asks for 80 and the cap of 50 cuts it short.
    EXPECT_EQ(p.ParticleCount(), 50);
}

TEST_F(ParticleBurstTest, SameSeedSameParticlesAndGravityPullsDown) {
    const char* fields = R"({ "burstCount": 20, "rateOverTime": 0, "startSpeed": [2, 6], "spreadAngle": 60,
                              "gravityModifier": 1, "startLifetime": [2, 2] })";
    // Has the same seed as the fixture's world.
    Scene other{7};
    ParticleSystem& a = Make(scene, fields);
    ParticleSystem& b = Make(other, fields);
    test_support::RunFrames(scene, 30, FRAME);
    test_support::RunFrames(other, 30, FRAME);
    // Has to hold before the loop, which reads both lists up to the count of `a`.
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    // Half a second of gravity takes about 4.9 off each upward speed: a particle thrown straight
    // up at 6 still rises at about 1.1, while one thrown at 2 falls at about 2.9.
    float meanVy = 0;
    for (int i = 0; i < a.ParticleCount(); ++i) {
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
        meanVy += a.Particles()[i].velocity.y / a.ParticleCount();
    }
    // Thrown up at 2 … 6 within 60° and pulled down by 9.81 for half a second.
    EXPECT_LT(meanVy, 0.5f);
}

TEST_F(ParticleBurstTest, AnEffectWithItsOwnSeedTakesNothingFromTheGamesRandomSource) {
    const char* seeded = R"({ "burstCount": 12, "rateOverTime": 0, "startSpeed": [2, 6], "spreadAngle": 60,
                              "startLifetime": [2, 2], "randomSeed": 71 })";
    Scene other{8}; // another game seed: the seeded effect is the same in both
    ParticleSystem& a = Make(scene, seeded);
    ParticleSystem& b = Make(other, seeded);
    // Same seed as `scene` but with no effect in it, so the next numbers agree only if building
    // the effect drew none.
    Scene untouched{7};
    EXPECT_EQ(scene.GetRandom().NextU32(), untouched.GetRandom().NextU32());
    test_support::RunFrames(scene, 10, FRAME);
    test_support::RunFrames(other, 10, FRAME);
    ASSERT_EQ(a.ParticleCount(), 12);
    ASSERT_EQ(b.ParticleCount(), 12);
    for (int i = 0; i < a.ParticleCount(); ++i)
        EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
}

TEST_F(ParticleBurstTest, CurvesAreEvenlySpreadKeys) {
    // Three keys lie at 0, 0.5 and 1. At 0.25 the value is halfway from 0 to 1, which is 0.5.
    const std::vector<float> sizes = {0, 1, 0.5f};
    EXPECT_FLOAT_EQ(ParticleSystem::Evaluate(sizes, 0.0f), 0);
    EXPECT_FLOAT_EQ(ParticleSystem::Evaluate(sizes, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(ParticleSystem::Evaluate(sizes, 0.5f), 1);
    EXPECT_FLOAT_EQ(ParticleSystem::Evaluate(sizes, 1.0f), 0.5f);
    // An empty curve gives 1, so a value multiplied by it stays as it is.
    EXPECT_FLOAT_EQ(ParticleSystem::Evaluate(std::vector<float>{}, 0.3f), 1);
    const std::vector<glm::vec4> fade = {glm::vec4(1), glm::vec4(1, 1, 1, 0)};
    // Alpha runs from 1 to 0, so three quarters of the way along it is 0.25.
    EXPECT_FLOAT_EQ(ParticleSystem::Evaluate(fade, 0.75f).a, 0.25f);
}

TEST_F(ParticleBurstTest, DesignersValuesAreCheckedWhenTheTemplateLoads) {
    // A zero duration, a negative count, and two ranges whose first number is the larger.
    const char* bad[] = {R"({ "duration": 0 })", R"({ "startLifetime": [1, 0.5] })", R"({ "burstCount": -1 })",
                         R"({ "startSize": [0.5, 0.2] })"};
    // The error must come out of Make itself, before any frame is run.
    for (const char* fields : bad)
        EXPECT_THROW(Make(scene, fields), InvalidDataError) << fields;
}

} // namespace
