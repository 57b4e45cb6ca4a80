#pragma once
// A built-in player for headless runs and demos. It taps start, steers toward pedestrians it
// can rob and away from traps, barriers, oil, cops' vision cones and the street's edges, and
// leaves each end screen. It reads the scene to decide but acts only through pointer events, pushed into the
// same input queue as a finger's, before each frame runs.
//
// Its moments and its care vary from level to level (drawn from its own random source, seeded
// from the scene's), so runs explore: now and then it overlooks a hazard and loses the level.
#include "platform/core/Random.h"
#include "platform/scene/Ref.h"
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

class Scene;
class GameObject;
class Button;
class Bot;
class FieldOfView;

class Autopilot {
public:
    explicit Autopilot(Scene& scene);

    // Pushes this frame's pointer events; call before the scene runs frame `frame`.
    void BeforeFrame(int64_t frame);

    // The lane (street x) it steers for, for tests and tools.
    float TargetX() const { return targetX; }

    // A kind of hazard it steers around. A new kind is one more row of HAZARD_KINDS in
    // Autopilot.cpp.
    struct HazardKind {
        const char* tag;   // the tag of its colliders
        float cost;        // of a lane that meets it
        float noticePower; // it is noticed with chance skill^noticePower
        bool solid;        // it stops him: pressed against it, only a sideways step gets him past
    };

private:
    // What stands on the street, as boxes in the x-z plane.
    struct Box {
        float minX, maxX, minZ, maxZ;
    };
    struct Hazard {
        Box box;
        const HazardKind* kind;
        bool noticed; // an overlooked hazard is not avoided
    };
    struct Person {
        Ref<Bot> bot;
        float bodyRadius;
        float reach;    // the trigger volume's radius
        bool robbable;  // a pedestrian (cops wear nothing worth taking)
        bool wanted;    // it means to rob this one
        float sideBias; // which side it prefers to pass on (-1 … 1)
    };

    // Frames and screen fractions of the finger's habits.
    static constexpr int TAP_FRAMES = 3;
    static constexpr int MENU_WAIT_MIN = 20, MENU_WAIT_MAX = 90;
    static constexpr int END_WAIT_MIN = 45, END_WAIT_MAX = 150;
    // One fail screen in this many is left to its countdown (ten seconds; this waits longer).
    static constexpr int COUNTDOWN_WAIT_ONE_IN = 3, COUNTDOWN_WAIT_FRAMES = 900;
    static constexpr float FINGER_Y = 0.3f;
    static constexpr float FINGER_MIN_X = 0.12f, FINGER_MAX_X = 0.88f;
    // Planning.
    static constexpr int LANE_COUNT = 75;
    static constexpr float LANE_MIN = -3.7f, LANE_MAX = 3.7f;
    static constexpr float LOOKAHEAD = 9.0f;
    static constexpr float PLAN_SIDE_SPEED = 4.5f; // what it counts on reaching sideways
    static constexpr float SIDE_SPEED_MAX = 6.0f;  // what it asks for
    static constexpr float STEER_GAIN = 8.0f;      // sideways speed per unit off the lane
    static constexpr float MARGIN = 0.15f;
    static constexpr float STREET_SAMPLE_STEP = 0.5f;

    // A cop's vision cone as this frame's plan sees it: a sector of the street.
    struct Cone {
        glm::vec2 origin; // x, z
        float radius;
        float yaw;       // radians, 0 along +z
        float halfAngle; // radians
    };
    // A person as this frame's plan sees it.
    struct Seen {
        float x, dz;
        float clear; // closer than this across the street, he bumps it
        float reach; // closer than this, he robs it
        bool rob;
        float sideBias;
    };

    void Tap(int64_t frame, float x, float y);
    void Tap(int64_t frame, const glm::vec2& at) { Tap(frame, at.x, at.y); }
    // Where to tap to start: on the start control and on no other button of the canvas.
    glm::vec2 StartPoint();
    // Where to tap to leave an end screen: one of its buttons, or anywhere when it has none.
    glm::vec2 EndScreenPoint();
    void ReadLevel(GameObject& world);
    void ReadPeople();
    void Steer(int64_t frame);
    float PlanLane();
    float LaneCost(float lane, const glm::vec3& thief, float speed, float thiefRadius) const;
    void LookAtPeople(const glm::vec3& thief, float speed, float thiefRadius);
    void LookAtCones(const glm::vec3& thief);
    bool InCone(const Cone& cone, float x, float z, float margin) const;
    void Release(int64_t frame);

    Scene& scene;
    Random random;
    // The level it last read: held by reference, since a new level may be built where the
    // last one was, and only the reference knows the old one is gone.
    Ref<GameObject> levelRead;
    size_t peopleRead = 0;
    std::vector<Hazard> hazards;
    std::vector<Box> street;
    std::vector<Person> people;
    std::vector<Ref<FieldOfView>> coneSources; // the cops' cones of the level
    std::vector<Cone> cones;                   // the active ones ahead, every frame
    std::vector<Seen> seen;                    // rebuilt every frame, capacity kept
    std::vector<Hazard> nearHazards;           // the noticed ones within the look ahead, every frame
    std::vector<Box> nearStreet;
    std::vector<Button*> buttons; // scratch for looking at the canvas
    float skill = 1;
    bool pinned = false;  // he is not getting forward this frame
    int pinnedFrames = 0; // for how many frames in a row

    int64_t tapAt = -1;     // a planned tap's frame
    int64_t releaseAt = -1; // the frame a tap's finger lifts
    bool fingerDown = false;
    bool steering = false; // the finger is down for steering
    glm::vec2 finger{0.0f};
    float targetX = 0;
    int lastState = -1; // game state seen in the previous frame
    int lastUiState = -1;
};
