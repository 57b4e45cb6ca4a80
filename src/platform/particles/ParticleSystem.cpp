/*
 * Runs a particle effect on the CPU and hands it to the renderer as one batch of quads. Awake
 * seeds the random stream and may call Play; Update then passes the frame time to Simulate, which
 * ages and moves the living particles before it emits new ones through Emit and SpawnOne.
 * Positions stay in the chosen simulation space, so GetWorldBounds and CollectDraws convert them
 * when that space is local. The cycle clock, the fractional carry and the burst flag persist
 * between steps and together decide what is born next.
 */
#include "platform/particles/ParticleSystem.h"

#include "platform/core/GameError.h"
#include "platform/render/BuiltinMaterials.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace {
constexpr float GRAVITY = 9.81f;
// A rate can owe at most this many particles in one frame (a long stall emits no flood).
constexpr float MAX_CARRY = 64.0f;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
} // namespace

namespace {
template <class T> T EvaluateKeys(const std::vector<T>& keys, float t) {
    if (keys.empty()) return T(1.0f);
    if (keys.size() == 1 || t <= 0) return keys.front();
    if (t >= 1) return keys.back();
    const float at = t * static_cast<float>(keys.size() - 1);
    // The cap keeps i + 1 inside the vector even if rounding lifts `at` to the last index.
    const size_t i = std::min(static_cast<size_t>(at), keys.size() - 2);
    const float f = at - static_cast<float>(i);
    return keys[i] + (keys[i + 1] - keys[i]) * f;
}
} // namespace

glm::vec4 ParticleSystem::Evaluate(const std::vector<glm::vec4>& keys, float t) {
    return EvaluateKeys(keys, t);
}

float ParticleSystem::Evaluate(const std::vector<float>& keys, float t) {
    return EvaluateKeys(keys, t);
}

void ParticleSystem::Awake() {
    // One draw from the game's random source seeds this effect's own stream, unless it has a seed.
    if (randomSeed != 0)
        random.Seed(static_cast<uint64_t>(static_cast<uint32_t>(randomSeed)) * 2654435761ull + 1);
    else
        random.Seed(GetScene().GetRandom().NextU32() * 2654435761ull + 1);
    // Keeps SpawnOne from replacing this stream with its fallback seed.
    seeded = true;
    // A negative count cast to size_t would become enormous, hence the floor at zero.
    particles.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    emitting = true;
    // The clock starts below zero, and Simulate emits nothing until it has climbed past the delay.
    cycleTime = -startDelay;
    emitCarry = 0;
    burstDone = false;
}

void ParticleSystem::Stop() {
    emitting = false;
}

void ParticleSystem::Clear() {
    particles.clear();
}

bool ParticleSystem::IsPlaying() const {
    return emitting || !particles.empty();
}

// A zero or negative count does nothing, and births beyond maxParticles are dropped silently by
// SpawnOne.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        SpawnOne();
}

glm::vec3 ParticleSystem::RandomDirection() {
    // Uniform over the spherical cap of half-angle `spreadAngle` around the axis.
    const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    const float cosMax = std::cos(spread);
    // Equal steps in height cover equal areas of a sphere, so a uniform z spreads directions
    // evenly instead of crowding them at the axis. At 60 degrees z runs from 1 to 0.5, at 180 from
    // 1 to -1.
    const float z = Lerp(1.0f, cosMax, random.Value());
    const float phi = random.Range(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 local(r * std::cos(phi), r * std::sin(phi), z);
    // Turn the cap's +z onto the designer's axis.
    const float len = glm::length(direction);
    const glm::vec3 axis = len > 1e-6f ? direction / len : glm::vec3(0, 1, 0);
    // The cross product of nearly parallel vectors is close to zero and can't be normalised, so a
    // steep axis takes x as its helper.
    const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 w = glm::cross(axis, u);
    return u * local.x + w * local.y + axis * local.z;
}

void ParticleSystem::SpawnOne() {
    // Covers particles emitted before Awake has run: they draw from a fixed seed.
    if (!seeded) {
        random.Seed(1);
        seeded = true;
    }
    if (static_cast<int>(particles.size()) >= maxParticles) return;
    Particle p;
    glm::vec3 origin(0.0f);
    // A non-zero box wins over the radius. For the radius, the cube root fills the volume evenly,
    // and births lie within the same cone as the directions.
    if (shapeBox != glm::vec3(0.0f))
        origin = glm::vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)) * shapeBox;
    else if (shapeRadius > 0)
        origin = RandomDirection() * shapeRadius * std::cbrt(random.Value());
    const glm::vec3 dir = RandomDirection();
    const float speed = random.Range(startSpeed.x, startSpeed.y);
    p.position = origin;
    p.velocity = dir * speed;
    // World particles take the object's transform once, at birth, and no longer follow it; local
    // ones are converted at each draw.
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(origin);
        p.velocity = t.TransformDirection(p.velocity);
    }
    // Drawn even when startColorMax is off, so switching it on doesn't shift the random values
    // that follow.
    const float c = random.Value();
    p.startColor = startColorMax.a < 0 ? startColor : glm::mix(startColor, startColorMax, c);
    p.startSize = random.Range(startSize.x, startSize.y);
    p.rotation = glm::radians(random.Range(startRotation.x, startRotation.y));
    p.angularVelocity = glm::radians(random.Range(angularVelocity.x, angularVelocity.y));
    p.age = 0;
    // The floor keeps age / lifetime finite in CollectDraws.
    p.lifetime = std::max(1e-3f, random.Range(startLifetime.x, startLifetime.y));
    particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // 1. Age, move and drop the particles that lived out their lives (order kept).
    glm::vec3 gravity(0, -GRAVITY * gravityModifier, 0);
    // Local particles turn with the object, so gravity is brought into its space to keep pulling
    // toward the world's down.
    if (simulationSpace == SimulationSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
    // With drag 2 and a step of 0.1 s, 0.8 of the velocity remains; the clamp stops a long step
    // from reversing it.
    const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    size_t alive = 0;
    for (Particle& p : particles) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        // Survivors slide down over the dead in place; `alive` never passes the particle being
        // read.
        particles[alive++] = p;
    }
    particles.resize(alive);

    // 2. Emission through the cycle: the burst at its start, the rate across it.
    if (!emitting) return;
    const float before = cycleTime;
    cycleTime += dt;
    if (cycleTime < 0) return;
    if (!burstDone) {
        Emit(burstCount);
        burstDone = true;
    }
    // Only the part of the step inside the cycle earns particles: a step from -0.05 to 0.05 counts
    // 0.05 s.
    const float activeStart = std::max(before, 0.0f);
    const float activeEnd = std::min(cycleTime, duration);
    if (rateOverTime > 0 && activeEnd > activeStart) {
        // At rate 10 with steps of 0.016 s, each adds 0.16; the seventh reaches 1.12, emits one
        // particle and carries 0.12 on.
        emitCarry = std::min(emitCarry + rateOverTime * (activeEnd - activeStart), MAX_CARRY);
        const int n = static_cast<int>(emitCarry);
        emitCarry -= static_cast<float>(n);
        Emit(n);
    }
    if (cycleTime >= duration) {
        if (looping) {
            // The overshoot carries into the next cycle: with duration 1, a clock at 1.02 wraps to
            // 0.02. The next Simulate then fires the burst again.
            cycleTime = std::fmod(cycleTime - duration, std::max(duration, 1e-3f));
            burstDone = false;
        } else {
            emitting = false;
        }
    }
}

void ParticleSystem::Update() {
    Simulate(GetScene().Clock().deltaTime);
}

Bounds ParticleSystem::GetWorldBounds() const {
    const Transform& t = GetTransform();
    if (particles.empty()) return Bounds{t.GetPosition(), glm::vec3(0.0f)};
    const bool local = simulationSpace == SimulationSpace::Local;
    // Starts at a particle, not at zero, so the box doesn't stretch to the world's origin.
    Bounds b{local ? t.TransformPoint(particles[0].position) : particles[0].position, glm::vec3(0.0f)};
    for (const Particle& p : particles)
        b.Encapsulate(local ? t.TransformPoint(p.position) : p.position);
    return b;
}

void ParticleSystem::CollectDraws(DrawList& list) {
    if (particles.empty()) return;
    const Transform& t = GetTransform();
    const bool local = simulationSpace == SimulationSpace::Local;
    // Sizes follow the object's scale (a preloaded effect at scale 0 shows nothing).
    const glm::vec3 s = t.GetLossyScale();
    // Quads have a single size, so the axes are averaged: a scale of (2, 1, 3) gives 2. Absolute
    // values keep mirrored objects visible.
    const float scale = (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
    if (scale <= 0) return;
    instances.resize(particles.size());
    glm::vec3 center(0.0f);
    for (size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        const float life = p.age / p.lifetime;
        ParticleInstance& q = instances[i];
        q.position = local ? t.TransformPoint(p.position) : p.position;
        q.size = p.startSize * Evaluate(sizeOverLifetime, life) * scale;
        q.color = p.startColor * Evaluate(colorOverLifetime, life);
        q.rotation = p.rotation;
        center += q.position;
    }
    DrawItem item;
    item.mesh = &BuiltinMaterials::UnitQuad();
    item.material = &MaterialAt(0);
    item.texture = texture ? texture.get() : nullptr;
    // The item points into the `instances` member, which must stay unchanged until the list has
    // been drawn.
    item.particles = instances.data();
    item.particleCount = static_cast<int>(instances.size());
    item.castShadows = false;
    item.receiveShadows = false;
    item.sortingOrder = sortingOrder;
    // The mean particle position; the early return on an empty system rules out a division by
    // zero.
    item.sortCenter = center / static_cast<float>(instances.size());
    list.Add(item);
}

const Material& ParticleSystem::DefaultMaterial() const {
    return BuiltinMaterials::Particle();
}

void ParticleSystem::VisitFields(FieldVisitor& v) {
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startDelay", startDelay);
    v("randomSeed", randomSeed);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("startColorMax", startColorMax);
    v("startRotation", startRotation);
    v("angularVelocity", angularVelocity);
    v("gravityModifier", gravityModifier);
    v("drag", drag);
    v("maxParticles", maxParticles);
    v("simulationSpace", simulationSpace);
    v("burstCount", burstCount);
    v("rateOverTime", rateOverTime);
    v("direction", direction);
    v("spreadAngle", spreadAngle);
    v("shapeRadius", shapeRadius);
    v("shapeBox", shapeBox);
    v("colorOverLifetime", colorOverLifetime);
    v("sizeOverLifetime", sizeOverLifetime);
    v("texture", texture);
    v("materials", sharedMaterials);
    v("sortingOrder", sortingOrder);
}

// Throws at the first broken rule. Equal ends of a range are allowed and give a constant; speeds
// may be negative, sizes may not.
void ParticleSystem::Validate() const {
    auto fail = [](const std::string& what) { throw InvalidDataError("ParticleSystem: " + what); };
    if (duration <= 0) fail("duration must be positive");
    if (startLifetime.x <= 0 || startLifetime.y < startLifetime.x) fail("startLifetime needs 0 < min <= max");
    if (startSpeed.y < startSpeed.x || startSize.y < startSize.x || startRotation.y < startRotation.x ||
        angularVelocity.y < angularVelocity.x)
        fail("a range's max is below its min");
    if (startSize.x < 0) fail("startSize must not be negative");
    if (maxParticles < 0 || burstCount < 0 || rateOverTime < 0) fail("counts and the rate must not be negative");
    if (startDelay < 0 || drag < 0) fail("startDelay and drag must not be negative");
}
