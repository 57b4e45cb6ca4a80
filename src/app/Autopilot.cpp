#include "app/Autopilot.h"

#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputQueue.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Screen.h"
#include "player/CharMovement.h"
#include "ui/EndLevelUIController.h"
#include "ui/GUIManager.h"
#include "world/Bot.h"
#include "world/FieldOfView.h"
#include "world/PeopleController.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace {
constexpr float FALL_COST = 8000;
constexpr float BUMP_COST = 2000;
constexpr float CONE_COST = 3000;     // a cop that sees him chases him down
constexpr float TOUCH_MARGIN = 0.15f; // this close, he is pressed against it
constexpr float PINNED_SPEED = 0.5f;  // running forward slower than this, something holds him
constexpr float PINNED_REACH = 1.0f;  // how far ahead what holds him may stand
constexpr float STUCK_COST = 9000;    // of staying where something holds him
constexpr float STUCK_COST_DOUBLING_FRAMES = 30;
constexpr float ROB_REWARD = 400;
constexpr float SIDE_REWARD = 60;
constexpr float MOVE_COST = 0.8f;   // per unit of sideways travel
constexpr float CENTRE_COST = 0.4f; // per unit off the middle of the street
constexpr float SWITCH_COST = 3;    // for leaving the lane it was steering for
constexpr float CARELESS_CHANCE = 0.25f;
constexpr const char* START_CONTROL = "StartControl";
constexpr int START_ATTEMPTS = 12;
constexpr float CAREFUL_SKILL = 0.7f;
constexpr float CHASE_HEAD_START = 3.0f; // units ahead of a victim when it starts running

// What it looks for on the street, by tag: a trap kills, a barrier trips him (and stops him),
// oil slows him. Traps catch its eye more often than the rest.
const Autopilot::HazardKind HAZARD_KINDS[] = {
    {"Trap", 10000, 0.5f, false},
    {"Barrier", 2500, 1.0f, true},
    {"Oil", 600, 1.0f, false},
};

std::vector<Collider*>& ColliderScratch() {
    static std::vector<Collider*> scratch = [] {
        std::vector<Collider*> v;
        v.reserve(512);
        return v;
    }();
    return scratch;
}
} // namespace

Autopilot::Autopilot(Scene& scene) : scene(scene), random(scene.GetRandom().NextU32()) {
    // Room for the densest street, taken now: the autopilot plays inside the game's frames.
    hazards.reserve(64);
    street.reserve(64);
    people.reserve(64);
    coneSources.reserve(64);
    cones.reserve(64);
    ColliderScratch();
    seen.reserve(64);
    nearHazards.reserve(64);
    nearStreet.reserve(16);
}

void Autopilot::Tap(int64_t frame, float x, float y) {
    finger = {x, y};
    Input::Push(frame, PointerEventType::Down, x, y);
    fingerDown = true;
    steering = false;
    releaseAt = frame + TAP_FRAMES;
}

void Autopilot::Release(int64_t frame) {
    if (!fingerDown) return;
    Input::Push(frame, PointerEventType::Up, finger.x, finger.y);
    fingerDown = false;
    steering = false;
    releaseAt = -1;
}

void Autopilot::BeforeFrame(int64_t frame) {
    GameplayManager* gameplay = RootManager::gameplayManager;
    GUIManager* ui = RootManager::uiManager;
    if (!gameplay || !ui) return;

    // A tap's finger lifts a few frames after it went down.
    if (releaseAt >= 0 && frame >= releaseAt) {
        Release(frame);
        return;
    }
    const int state = static_cast<int>(gameplay->gameState);
    const int uiState = static_cast<int>(ui->guiActiveState);
    if (state != lastState || uiState != lastUiState) tapAt = -1;
    lastState = state;
    lastUiState = uiState;

    // End screens are left with a tap, after a look at them.
    if (ui->guiActiveState == UIState::FailLevel || ui->guiActiveState == UIState::SuccessLevel) {
        if (steering) Release(frame);
        if (fingerDown) return;
        if (tapAt < 0) {
            tapAt = frame + random.Range(END_WAIT_MIN, END_WAIT_MAX);
            // Now and then a player lets the fail screen's countdown press "RETRY" by itself.
            if (ui->guiActiveState == UIState::FailLevel && random.Range(0, COUNTDOWN_WAIT_ONE_IN) == 0)
                tapAt = frame + COUNTDOWN_WAIT_FRAMES;
        }
        if (frame >= tapAt) {
            Tap(frame, EndScreenPoint());
            // Tapped again after a while if the screen is still there.
            tapAt = -1;
        }
        return;
    }
    switch (gameplay->gameState) {
    case GameState::MainMenu: {
        if (steering) Release(frame);
        const bool ready = gameplay->isLevelReady && ui->guiActiveState == UIState::MainMenu && !ui->_isTransition;
        if (!ready || fingerDown) return;
        if (tapAt < 0) tapAt = frame + random.Range(MENU_WAIT_MIN, MENU_WAIT_MAX);
        if (frame >= tapAt) {
            Tap(frame, StartPoint());
            tapAt = -1;
        }
        return;
    }
    case GameState::InGame:
        if (releaseAt < 0) Steer(frame);
        return;
    default:
        if (steering) Release(frame);
        return;
    }
}

void Autopilot::ReadLevel(GameObject& world) {
    levelRead = Ref<GameObject>(world);
    peopleRead = 0;
    hazards.clear();
    street.clear();
    // Some levels it plays carelessly.
    skill = random.Value() < CARELESS_CHANCE ? random.Range(0.3f, 0.6f) : random.Range(0.85f, 1.0f);
    const bool knowsStreet = random.Value() < std::sqrt(skill);

    std::vector<Collider*>& colliders = ColliderScratch();
    colliders.clear();
    world.GetComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders) {
        const Bounds b = c->GetBounds();
        const Box box{b.Min().x, b.Max().x, b.Min().z, b.Max().z};
        const GameObject& o = c->GetGameObject();
        if (o.CompareTag("Platform")) {
            if (knowsStreet) street.push_back(box);
            continue;
        }
        for (const HazardKind& kind : HAZARD_KINDS)
            if (o.CompareTag(kind.tag)) {
                hazards.push_back({box, &kind, random.Value() < std::pow(skill, kind.noticePower)});
                break;
            }
    }
    // Without a picture of the street it trusts the whole width.
    if (!knowsStreet) street.push_back({-CharMovement::platformRadius, CharMovement::platformRadius, -1e6f, 1e6f});
}

void Autopilot::ReadPeople() {
    GameplayManager* gameplay = RootManager::gameplayManager;
    people.clear();
    coneSources.clear();
    std::vector<Collider*>& colliders = ColliderScratch();
    for (const Ref<Bot>& bot : gameplay->bots) {
        Bot* b = bot.TryGet();
        if (!b) continue;
        GameObject& o = b->GetGameObject();
        if (FieldOfView* cone = o.GetComponentInChildren<FieldOfView>(true)) coneSources.emplace_back(cone);
        Person p{bot,
                 0.3f,
                 0.0f,
                 o.GetComponent<PeopleController>() != nullptr,
                 random.Value() < 0.9f,
                 random.Range(-1.0f, 1.0f)};
        colliders.clear();
        o.GetComponentsInChildren<Collider>(colliders, true);
        for (Collider* c : colliders) {
            const float r = c->GetBounds().extents.x;
            if (c->IsTrigger())
                p.reach = std::max(p.reach, r);
            else
                p.bodyRadius = std::max(p.bodyRadius, r);
        }
        people.push_back(p);
    }
    peopleRead = gameplay->bots.size();
}

void Autopilot::Steer(int64_t frame) {
    GameplayManager* gameplay = RootManager::gameplayManager;
    GameObject* thief = gameplay->player.TryGet();
    GameObject* world = gameplay->world.TryGet();
    if (!thief || !world) return;
    if (levelRead.TryGet() != world) ReadLevel(*world);
    if (peopleRead != gameplay->bots.size()) ReadPeople();

    targetX = PlanLane();
    const float x = thief->GetTransform().GetPosition().x;
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    if (!fingerDown) {
        // Press where there is room to drag toward the lane.
        const float pressX = targetX > x ? FINGER_MIN_X + 0.1f : (targetX < x ? FINGER_MAX_X - 0.1f : 0.5f);
        finger = {w * pressX, h * FINGER_Y};
        Input::Push(frame, PointerEventType::Down, finger.x, finger.y);
        fingerDown = true;
        steering = true;
        return;
    }
    const float side = std::clamp((targetX - x) * STEER_GAIN, -SIDE_SPEED_MAX, SIDE_SPEED_MAX);
    // Sideways speed is the drag in percent of the screen width times the steering speed.
    const float pixels = side / CharMovement::steerSpeed * w / 100.0f;
    if (std::abs(pixels) < 0.01f) return;
    const float next = finger.x + pixels;
    if (next < w * FINGER_MIN_X || next > w * FINGER_MAX_X) {
        // Out of room: lift the finger; it presses again on the other side next frame.
        Release(frame);
        return;
    }
    finger.x = next;
    Input::Push(frame, PointerEventType::Move, finger.x, finger.y);
}

float Autopilot::PlanLane() {
    GameplayManager* gameplay = RootManager::gameplayManager;
    const glm::vec3 thief = gameplay->player->GetTransform().GetPosition();
    const float speed = std::max(gameplay->movement ? gameplay->movement->moveSpeed : CharMovement::speedDefault, 0.5f);
    float thiefRadius = 0.3f;
    if (Collider* c = gameplay->player->GetComponentInChildren<Collider>()) thiefRadius = c->GetBounds().extents.x;

    // Held up by something solid, whatever the collider sizes say: the way out is sideways.
    const Rigidbody* body = gameplay->playerRigidbody.TryGet();
    pinned = body && body->GetVelocity().z < PINNED_SPEED;
    pinnedFrames = pinned ? pinnedFrames + 1 : 0;
    LookAtPeople(thief, speed, thiefRadius);
    LookAtCones(thief);
    // Something solid he is pressed against is noticed, however carelessly it plays: it would
    // hold him there for good otherwise.
    for (Hazard& hz : hazards)
        if (!hz.noticed && hz.kind->solid && thief.x + thiefRadius + TOUCH_MARGIN > hz.box.minX &&
            thief.x - thiefRadius - TOUCH_MARGIN < hz.box.maxX && thief.z + thiefRadius + TOUCH_MARGIN >= hz.box.minZ &&
            thief.z - thiefRadius <= hz.box.maxZ)
            hz.noticed = true;
    // Only what lies within the look ahead counts this frame.
    nearHazards.clear();
    for (const Hazard& hz : hazards)
        if (hz.noticed && hz.box.maxZ >= thief.z - thiefRadius && hz.box.minZ <= thief.z + LOOKAHEAD)
            nearHazards.push_back(hz);
    nearStreet.clear();
    for (const Box& b : street)
        if (b.maxZ >= thief.z && b.minZ <= thief.z + LOOKAHEAD) nearStreet.push_back(b);
    float best = targetX;
    float bestCost = 1e30f;
    for (int i = 0; i < LANE_COUNT; ++i) {
        const float lane = LANE_MIN + (LANE_MAX - LANE_MIN) * static_cast<float>(i) / (LANE_COUNT - 1);
        const float cost = LaneCost(lane, thief, speed, thiefRadius);
        if (cost < bestCost) {
            bestCost = cost;
            best = lane;
        }
    }
    return best;
}

float Autopilot::LaneCost(float lane, const glm::vec3& thief, float speed, float r) const {
    // Where he will be across the street `dz` ahead, steering for `lane` as fast as it counts on.
    auto xAt = [&](float dz) {
        const float reach = PLAN_SIDE_SPEED * std::max(dz, 0.0f) / speed;
        return thief.x + std::clamp(lane - thief.x, -reach, reach);
    };
    float cost = MOVE_COST * std::abs(lane - thief.x) + CENTRE_COST * std::abs(lane);
    if (std::abs(lane - targetX) > 0.25f) cost += SWITCH_COST;

    for (const Hazard& hz : nearHazards) {
        const float dzFront = hz.box.minZ - thief.z - r;
        float lo, hi;
        float hit = hz.kind->cost;
        if (hz.kind->solid && (dzFront <= TOUCH_MARGIN || (pinned && dzFront <= PINNED_REACH))) {
            // Already level with it: it holds him until he is beside it, so only where he ends
            // up counts, and a lane clear of it is the way out. Held there, he would stay for
            // good: any other way costs less.
            lo = hi = lane;
            // The longer it holds him, the dearer staying gets, until any other way is taken.
            if (pinned) hit = STUCK_COST * (1.0f + static_cast<float>(pinnedFrames) / STUCK_COST_DOUBLING_FRAMES);
        } else {
            const float xa = xAt(dzFront);
            const float xb = xAt(hz.box.maxZ - thief.z + r);
            lo = std::min(xa, xb);
            hi = std::max(xa, xb);
        }
        if (hi > hz.box.minX - r - MARGIN && lo < hz.box.maxX + r + MARGIN) cost += hit;
    }
    for (const Cone& cone : cones)
        for (float dz = 0; dz <= LOOKAHEAD; dz += STREET_SAMPLE_STEP)
            if (InCone(cone, xAt(dz), thief.z + dz, r + MARGIN)) {
                cost += CONE_COST;
                break;
            }
    for (float dz = 0; dz <= LOOKAHEAD; dz += STREET_SAMPLE_STEP) {
        const float x = xAt(dz), z = thief.z + dz;
        bool onStreet = false;
        for (const Box& b : nearStreet)
            if (z >= b.minZ && z <= b.maxZ && x - r * 0.5f >= b.minX && x + r * 0.5f <= b.maxX) {
                onStreet = true;
                break;
            }
        if (!onStreet) {
            cost += FALL_COST;
            break;
        }
    }
    for (const Seen& p : seen) {
        // Clear of its body all the way past it, and within reach of its pocket somewhere.
        const float xa = xAt(p.dz - p.clear), xb = xAt(p.dz + p.clear);
        const float lo = std::min(xa, xb), hi = std::max(xa, xb);
        if (hi > p.x - p.clear && lo < p.x + p.clear) {
            cost += BUMP_COST;
        } else if (p.rob) {
            const float x = xAt(p.dz);
            if (std::abs(x - p.x) < p.reach) {
                cost -= ROB_REWARD;
                // Passing on its preferred side varies the hand he robs with.
                if ((x - p.x) * p.sideBias > 0) cost -= SIDE_REWARD * std::abs(p.sideBias);
            }
        }
    }
    return cost;
}

void Autopilot::LookAtPeople(const glm::vec3& thief, float speed, float r) {
    GameplayManager* gameplay = RootManager::gameplayManager;
    // A robbed pedestrian faster than him catches up and bumps him once: it robs only as many
    // of those as his hit points allow, unless the finish comes first (or it plays carelessly).
    const float finishZ = gameplay->finishLine ? gameplay->finishLine->GetTransform().GetPosition().z : 1e6f;
    const int hp = gameplay->movement ? gameplay->movement->charHp : 1;
    int fastChasers = 0;
    for (const Person& p : people) {
        const Bot* bot = p.bot.TryGet();
        if (bot && bot->stolen && !bot->gotHit && bot->chaseSpeed > CharMovement::speedDefault) ++fastChasers;
    }
    const bool careless = skill < CAREFUL_SKILL;
    seen.clear();
    for (const Person& p : people) {
        const Bot* bot = p.bot.TryGet();
        if (!bot) continue;
        const glm::vec3 at = bot->GetTransform().GetPosition();
        const float dz = at.z - thief.z;
        if (dz < -(p.bodyRadius + r) || dz > LOOKAHEAD) continue;
        // Where it will be when he gets there, if it keeps walking as it does.
        float x = at.x;
        if (Rigidbody* body = bot->rigidbody.TryGet()) x += body->GetVelocity().x * std::max(dz, 0.0f) / speed;
        bool rob = p.robbable && p.wanted && !bot->stolen && !bot->gotHit;
        if (rob && !careless && bot->chaseSpeed > CharMovement::speedDefault) {
            const float caughtAfter =
                CharMovement::speedDefault * CHASE_HEAD_START / (bot->chaseSpeed - CharMovement::speedDefault);
            const bool finishFirst = at.z + caughtAfter > finishZ;
            rob = finishFirst || fastChasers < hp - 1;
        }
        seen.push_back({x, dz, p.bodyRadius + r + MARGIN, p.reach + r - MARGIN, rob, p.sideBias});
    }
}

void Autopilot::LookAtCones(const glm::vec3& thief) {
    cones.clear();
    for (const Ref<FieldOfView>& source : coneSources) {
        const FieldOfView* fov = source.TryGet();
        if (!fov || !fov->isActive || !fov->IsActiveAndEnabled()) continue;
        const glm::vec3 at = fov->GetTransform().GetPosition();
        // Behind him, or beyond the look ahead, a cone cannot catch him any more.
        if (at.z + fov->viewRadius < thief.z || at.z - fov->viewRadius > thief.z + LOOKAHEAD) continue;
        const glm::vec3 forward = fov->GetTransform().Forward();
        cones.push_back(
            {{at.x, at.z}, fov->viewRadius, std::atan2(forward.x, forward.z), glm::radians(fov->viewAngle * 0.5f)});
    }
}

bool Autopilot::InCone(const Cone& cone, float x, float z, float margin) const {
    const glm::vec2 d{x - cone.origin.x, z - cone.origin.y};
    const float distance = glm::length(d);
    if (distance > cone.radius + margin) return false;
    if (distance <= margin) return true;
    // The angle off the cone's middle, widened by what the margin spans at that distance.
    const float off = std::remainder(std::atan2(d.x, d.y) - cone.yaw, glm::two_pi<float>());
    return std::abs(off) <= cone.halfAngle + std::asin(std::min(margin / distance, 1.0f));
}

namespace {
bool Usable(Button& b) {
    return b.IsActiveAndEnabled() && b.IsInteractable() && b.GetGameObject().GetComponent<RectTransform>();
}
} // namespace

glm::vec2 Autopilot::StartPoint() {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    glm::vec2 point{w * random.Range(0.3f, 0.7f), h * random.Range(0.3f, 0.6f)};
    GameObject* control = scene.Find(START_CONTROL);
    RectTransform* area = control ? control->GetComponent<RectTransform>() : nullptr;
    if (!area) return point;
    const Rect r = area->ScreenRect();
    buttons.clear();
    if (GUIManager* ui = RootManager::uiManager) ui->GetGameObject().GetComponentsInChildren<Button>(buttons);
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
        point = {r.x + r.width * random.Range(0.2f, 0.8f), r.y + r.height * random.Range(0.25f, 0.65f)};
        bool onOther = false;
        for (Button* b : buttons)
            if (&b->GetGameObject() != control && Usable(*b) &&
                b->GetGameObject().GetComponent<RectTransform>()->ContainsScreenPoint(point))
                onOther = true;
        if (!onOther) break;
    }
    return point;
}

glm::vec2 Autopilot::EndScreenPoint() {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    GUIManager* ui = RootManager::uiManager;
    EndLevelUIController* screen = ui ? ui->endLevelUi.TryGet() : nullptr;
    if (!screen) return {w * random.Range(0.3f, 0.7f), h * random.Range(0.3f, 0.6f)};
    buttons.clear();
    screen->GetGameObject().GetComponentsInChildren<Button>(buttons);
    std::erase_if(buttons, [](Button* b) { return !Usable(*b); });
    if (buttons.empty()) return {w * 0.5f, h * 0.5f};
    Button* pick = buttons[random.Range(0, static_cast<int>(buttons.size()))];
    return pick->GetGameObject().GetComponent<RectTransform>()->ScreenRect().Center();
}
