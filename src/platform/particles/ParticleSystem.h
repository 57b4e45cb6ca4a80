#pragma once
// A particle effect defined in a template: a burst and/or a steady rate over a duration,
// particles born in a cone (from a point, a sphere or a box) with random lifetime, speed, size,
// colour and spin, pulled by gravity and slowed by drag, coloured and sized over their life.
// Simulated on the CPU every frame, headless too, from its own random stream seeded once from
// the scene's Random (so effects never shift the game's numbers); drawn as camera-facing
// quads, one batched draw per system, with the material's texture ("Particle" shader).
#include "platform/core/Random.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include <glm/glm.hpp>
#include <vector>

class Texture;

enum class SimulationSpace { Local, World };

struct Particle {
    glm::vec3 position; // in the simulation space
    glm::vec3 velocity;
    glm::vec4 startColor;
    float startSize;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float age;
    float lifetime;
};

class ParticleSystem : public Renderer {
public:
    // Main.
    float duration = 1.0f; // seconds of one emission cycle
    bool looping = false;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    glm::vec2 startLifetime{1.0f, 1.0f}; // min, max seconds
    glm::vec2 startSpeed{5.0f, 5.0f};
    glm::vec2 startSize{0.3f, 0.3f};
    glm::vec4 startColor{1.0f};
    glm::vec4 startColorMax{-1.0f};        // a random colour between the two; negative alpha: startColor alone
    glm::vec2 startRotation{0.0f, 0.0f};   // degrees
    glm::vec2 angularVelocity{0.0f, 0.0f}; // degrees per second
    float gravityModifier = 0.0f;          // times 9.81 down
    float drag = 0.0f;                     // fraction of the velocity lost per second
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    // Non-zero: the effect's stream starts from this seed and takes no draw from the game's
    // random source, so an effect added to a template leaves every level as it was.
    int randomSeed = 0;

    // Emission.
    int burstCount = 0;         // at the start of every cycle
    float rateOverTime = 10.0f; // particles per second during the cycle

    // Shape: directions around `direction` (local) within `spreadAngle` degrees (0 a line,
    // 180 every way); births from a sphere of `shapeRadius` or, when non-zero, a box.
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float spreadAngle = 25.0f;
    float shapeRadius = 0.0f;
    glm::vec3 shapeBox{0.0f}; // half sizes

    // Over the particle's life: keys spread evenly from birth (first) to death (last), linear
    // between them; empty keeps the start values.
    std::vector<glm::vec4> colorOverLifetime; // multiplies the start colour
    std::vector<float> sizeOverLifetime;      // multiplies the start size

    std::shared_ptr<Texture> texture; // the quads' picture; the material's texture when empty

    void Play();            // starts a fresh cycle (from the start delay); particles alive stay
    void Stop();            // no more emission; living particles finish their lives
    void Clear();           // removes every particle
    bool IsPlaying() const; // emitting, or a cycle's particles still alive after it
    bool IsEmitting() const { return emitting; }
    void Emit(int count); // that many particles at once, playing or not
    // Advances the effect by `dt` seconds (Update does this with the frame time).
    void Simulate(float dt);

    int ParticleCount() const { return static_cast<int>(particles.size()); }
    const std::vector<Particle>& Particles() const { return particles; }
    // The value of evenly spread keys at `t` (0 … 1), linear between them (1 when empty).
    static glm::vec4 Evaluate(const std::vector<glm::vec4>& keys, float t);
    static float Evaluate(const std::vector<float>& keys, float t);

    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Awake() override;
    void Update() override;
    const Material& DefaultMaterial() const override;

private:
    void SpawnOne();
    glm::vec3 RandomDirection();

    std::vector<Particle> particles;
    std::vector<ParticleInstance> instances; // reused for drawing
    Random random;
    float cycleTime = 0; // seconds into the current cycle (negative during the start delay)
    float emitCarry = 0; // fractional particles owed by the rate
    bool emitting = false;
    bool burstDone = false;
    bool seeded = false;
};
