/*
 * Runs a session from spawn to clean-up. Awake finds the cameras and loads the prefabs; a frame
 * after Start, SetupGame builds the thief, then the level, then its people, because SpawnBots
 * measures to the level's finish line and hangs the people under `world`. Coins gained in play go
 * through GainCoin to both the level's count and the saved balance. PlayWinStage and
 * PlayDeathStage set the bots, state, sound and camera for the two endings. EndSession pays the
 * bonus, then destroys the level and the thief.
 */
#include "core/GameplayManager.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/LevelManager.h"
#include "core/ResourceLoader.h"
#include "core/RootManager.h"
#include "core/TransformExtensions.h"
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/NumberFormat.h"
#include "platform/haptics/Haptics.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/text/TextMesh.h"
#include "platform/tween/Tweens.h"
#include "player/CharAnimator.h"
#include "player/CharEquipment.h"
#include "player/CharInteractor.h"
#include "player/CharMovement.h"
#include "ui/GUIManager.h"
#include "world/Bot.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// Gives an empty Ref when the tag or the component is not found. BindCameraTo and SwitchCameraTo
// use all three cameras without a check, so a scene that builds a level needs all three.
Ref<VirtualCamera> FindVirtualCamera(Scene& scene, const char* tag) {
    GameObject* object = scene.FindWithTag(tag);
    return Ref<VirtualCamera>(object ? object->GetComponent<VirtualCamera>() : nullptr);
}

// The first particle effect below `object` (its own children, depth-first).
ParticleSystem* FirstParticleChild(GameObject& object) {
    // Starts from the children, so a particle system on `object` itself is passed over.
    for (Transform* child : object.GetTransform().Children())
        if (ParticleSystem* p = child->GetGameObject().GetComponentInChildren<ParticleSystem>(true)) return p;
    return nullptr;
}
} // namespace

void GameplayManager::Awake() {
    RootManager::gameplayManager = this;
    Scene& scene = GetScene();
    mainVCAM = FindVirtualCamera(scene, "MainVCAM");
    endVCAMWin = FindVirtualCamera(scene, "EndVCAMWin");
    endVCAMLose = FindVirtualCamera(scene, "EndVCAMLose");
    // The saved balance's trace event carries the level's count beside it.
    PlayerPreferences::SetLevelCoinsSource([this] { return numCoins; });
    LoadResources();
}

void GameplayManager::OnDestroy() {
    // The source set in Awake captures `this`, so it must not outlive the manager.
    PlayerPreferences::SetLevelCoinsSource(nullptr);
}

void GameplayManager::LoadResources() {
    // The keys matter: SetupGame, CreateBot and HoverText fetch their prefabs with at(), which
    // throws on a key that is not in the map.
    prefabs["HoverText"] = ResourceLoader::LoadPrefab("Prefabs/HoverText");
    prefabs["Bot"] = ResourceLoader::LoadPrefab("Prefabs/Player/Bot");
    prefabs["Cop"] = ResourceLoader::LoadPrefab("Prefabs/Player/Cop");
    prefabs["FoV"] = ResourceLoader::LoadPrefab("Mats-Shader/ConeVision/FoVPrefab");
    prefabs["Player"] = ResourceLoader::LoadPrefab("Prefabs/Player/Player");
    prefabs["fPrefab"] = ResourceLoader::LoadPrefab("Prefabs/Player/fPrefab");
    // Loaded on wake-up, so even a name tag that starts with the scene finds the flags.
    flagIcons = ResourceLoader::LoadFlagIcons();
}

void GameplayManager::Start() {
    LoadManagers();
    PreloadVfxs();
    // LoadManagers comes first because the routine reaches levelManager and, through SetupGame,
    // uiManager.
    StartRoutine(InitialSetup());
}

void GameplayManager::PreloadVfxs() {
    GameObject* mainCamera = GetScene().FindWithTag("MainCamera");
    // Looked up before the loop below hangs its own instances under the same camera, so none of
    // those can be taken for the confetti.
    confettiVfx = Ref<ParticleSystem>(mainCamera ? FirstParticleChild(*mainCamera) : nullptr);
    if (!mainCamera) return;
    // Each effect is shown once, invisibly, in front of the camera.
    for (const auto& [key, vfx] : vfxs) {
        GameObject& instance = GetScene().Instantiate(*vfx, &mainCamera->GetTransform());
        instance.GetTransform().SetLocalPosition({0, 0, 10});
        instance.GetTransform().SetLocalScale(glm::vec3(0.0f));
        // The instance has done its work once it has been shown, so it goes after a tenth of a
        // second.
        GetScene().Destroy(instance, 0.1f);
    }
}

Routine GameplayManager::InitialSetup() {
    // Every start step of the scene runs before the level exists.
    co_await WaitForFrame{};
    SetupGame(levelManager->prefabLevel);
}

void GameplayManager::SetupGame(int levelNumber) {
    Scene& scene = GetScene();
    level = levelNumber;

    // glm::quat takes w first, so (1, 0, 0, 0) means no rotation.
    GameObject& thief = scene.Instantiate(*prefabs.at("Player"), playerSpawnPoint, glm::quat(1, 0, 0, 0));
    player = Ref<GameObject>(thief);
    playerRigidbody = Ref<Rigidbody>(thief.GetComponent<Rigidbody>());
    movement = Ref<CharMovement>(thief.GetComponent<CharMovement>());
    animator = Ref<CharAnimator>(thief.GetComponent<CharAnimator>());
    interactor = Ref<CharInteractor>(thief.GetComponent<CharInteractor>());
    equipment = Ref<CharEquipment>(thief.GetComponent<CharEquipment>());

    uiManager->SetPlayer(&thief.GetTransform());
    // The coin effect is the first particle system below the thief. GainCoin plays it without a
    // check, so the Player prefab has to carry one.
    coinVfx = Ref<ParticleSystem>(FirstParticleChild(thief));
    BindCameraTo(thief.GetTransform());
    SwitchCameraTo(CameraState::Default);

    const std::string levelPath = LEVEL_PATH_PREFIX + NumberFormat::Plain(levelNumber);
    std::shared_ptr<Template> levelTemplate = ResourceLoader::LoadPrefab(levelPath);
    world = Ref<GameObject>(scene.Instantiate(*levelTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)));
    finishLine = Ref<GameObject>(TransformExtensions::FindObjectWithTag(*world, "FinishLine"));
    SpawnBots();
    // Set only once the thief, the level and its people all exist; EndSession clears it again.
    isLevelReady = true;

    Trace& trace = scene.GetTrace();
    if (trace.Enabled()) {
        const int cops = CopCount();
        // "level" is the level manager's currentLevel, while the template and the row spacing
        // follow levelNumber, so the two numbers may differ. With 14 bots of which 3 are cops,
        // "pedestrians" is 11.
        trace.Event("level_built", {{"level", levelManager->currentLevel},
                                    {"template", levelPath},
                                    {"pedestrians", static_cast<int>(bots.size()) - cops},
                                    {"cops", cops},
                                    {"finish_z", finishLine->GetTransform().GetPosition().z}});
    }
    endFlow.LevelBuilt();
}

// The result is the upper bound of the random gap between rows, so the street gets denser as
// levels rise: 7 for level 1, 6 for levels 2 and 3, and 5 from level 4 on.
float GameplayManager::SpacingOf(int levelNumber) {
    if (levelNumber <= 1) return 7;
    if (levelNumber <= 3) return 6;
    return 5;
}

// Walks from FIRST_ROW_Z towards the finish line, placing one row at a time; a street too short
// for the first row stays empty. The draws come from the scene's generator in a fixed order, so
// adding, dropping or moving one changes what the later draws give and thus the rest of the
// street.
void GameplayManager::SpawnBots() {
    const float end = finishLine->GetTransform().GetPosition().z - FINISH_CLEARANCE;
    if (end <= FIRST_ROW_Z) return;
    const float spacing = SpacingOf(level);
    Random& random = GetScene().GetRandom();

    float z = FIRST_ROW_Z;
    do {
        // 1. The kind of row.
        const float r = random.Range(0.0f, 1.0f);
        // One draw decides the kind of row, so COUPLE_CHANCE is a running total and not a share of
        // its own. If the two bounds were 0.2 and 0.5, a fifth of the rows would be cops and three
        // tenths couples.
        const bool isCop = r < COP_CHANCE;
        const bool isCouple = !isCop && r < COUPLE_CHANCE;
        // Couples are kept near the middle to leave room for the partner: at x = 1 and the widest
        // distance of 1.2 it stands at 2.2, still inside the 3 that bounds single characters.
        const float x = isCouple ? random.Range(-1.0f, 1.0f) : random.Range(-3.0f, 3.0f);
        // 2. The first character.
        Bot& first = CreateBot({x, 0, z}, isCouple, isCop);
        if (isCouple) {
            // 3. Its partner stands beside it, the two facing each other.
            const float d = random.Range(0.8f, 1.2f);
            const float partnerX = random.Range(0.0f, 1.0f) < 0.5f ? x - d : x + d;
            const float partnerZ = z + random.Range(-0.3f, 0.3f);
            // `first` stays valid while this call grows `bots`, because the vector holds Refs and
            // not the Bot objects themselves.
            Bot& partner = CreateBot({partnerX, 0, partnerZ}, true, false);
            first.GetTransform().LookAt(partner.GetTransform().GetPosition());
            partner.GetTransform().LookAt(first.GetTransform().GetPosition());
        } else {
            // 4. A single character faces a whole-degree yaw.
            const int yaw = random.Range(0, 360);
            first.GetTransform().SetEulerAngles({0, static_cast<float>(yaw), 0});
        }
        // 5. The next row.
        z += random.Range(ROW_GAP_MIN, std::max(ROW_GAP_MIN, spacing));
    } while (z < end);
}

Bot& GameplayManager::CreateBot(glm::vec3 pos, bool isCouple, bool isCop) {
    Scene& scene = GetScene();
    Random& random = scene.GetRandom();
    GameObject& object =
        scene.Instantiate(*prefabs.at(isCop ? "Cop" : "Bot"), pos, glm::quat(1, 0, 0, 0), &world->GetTransform());
    // Characters are told apart in the trace by their kind and their place in `bots`.
    object.name = (isCop ? "Cop" : "Bot") + NumberFormat::Plain(static_cast<long long>(bots.size()));
    // The name set above ends in the bot's index, since size() is read before push_back, and
    // CopCount relies on its "Cop" prefix.
    Bot* bot = object.GetComponent<Bot>();
    if (!bot) throw NullReferenceError("\"" + object.name + "\" has no Bot");

    // Drawn for every character; members of a couple never patrol.
    const bool patrols = random.Range(0.0f, 1.0f) < PATROL_CHANCE && !isCouple;
    bot->botState = patrols ? BotState::Patrol : BotState::Idle;
    bots.push_back(Ref<Bot>(bot));
    if (patrols) {
        const float x = random.Range(-3.0f, 3.0f);
        const float sign = random.Range(0, 2) == 0 ? 1.0f : -1.0f;
        const float distance = random.Range(1.0f, 3.0f);
        // The z is relative to the spawn point but the x is a place across the street: a bot at z
        // = 20 with sign -1 and distance 2.5 patrols towards z = 17.5.
        bot->patrolPos = {x, 0, pos.z + sign * distance};
    }
    return *bot;
}

// Goes by the name prefix that CreateBot gives, so renaming a cop object drops it from the count.
// Refs whose bot is gone are skipped.
int GameplayManager::CopCount() const {
    int cops = 0;
    for (const Ref<Bot>& bot : bots)
        if (bot && bot->GetGameObject().name.starts_with("Cop")) ++cops;
    return cops;
}

// All three cameras are bound at once, so a later switch needs to change nothing but priorities.
void GameplayManager::BindCameraTo(Transform& owner) {
    for (VirtualCamera* camera : {mainVCAM.Get(), endVCAMWin.Get(), endVCAMLose.Get()}) {
        camera->SetFollow(&owner);
        camera->SetLookAt(&owner);
    }
}

void GameplayManager::SwitchCameraTo(CameraState state) {
    cameraState = state;
    // All three drop to 9 before one is raised to 10, so exactly one leads whichever led before.
    mainVCAM->priority = 9;
    endVCAMWin->priority = 9;
    endVCAMLose->priority = 9;
    switch (state) {
    case CameraState::Default: mainVCAM->priority = 10; break;
    case CameraState::Win: endVCAMWin->priority = 10; break;
    case CameraState::Lose: endVCAMLose->priority = 10; break;
    }
}

void GameplayManager::SetGameState(GameState state) {
    const GameState from = gameState;
    gameState = state;
    Trace& trace = GetScene().GetTrace();
    // Setting the state it already has writes no event, so the trace shows real changes only.
    if (from != state && trace.Enabled())
        trace.Event("game_state", {{"from", GameStateName(from)}, {"to", GameStateName(state)}});
}

void GameplayManager::GainCoin(glm::vec3, int amount) {
    // Raised before AddCoin, because the saved balance's trace event reads this count through the
    // source set in Awake.
    numCoins += amount;
    // Saved before anything is shown, so a fault in the coin flight can never lose stolen coins.
    PlayerPreferences::Instance().AddCoin(amount);
    coinVfx->Play();
    uiManager->AddCollectibleToUI(amount, 0, 1, false, true, glm::vec3(0.0f), 1, true);
}

void GameplayManager::HoverText(const std::string& text, Transform* spawnOn, float duration) {
    // Without an object to hang on, the text goes under the level, so `world` must exist then.
    Transform* parent = spawnOn ? spawnOn : &world->GetTransform();
    GameObject& instance = GetScene().Instantiate(*prefabs.at("HoverText"), parent);
    TextMesh* label = instance.GetComponentInChildren<TextMesh>(true);
    if (!label) throw NullReferenceError("\"" + instance.name + "\" has no text label");
    Transform& labelTransform = label->GetTransform();
    const float h = labelTransform.GetPosition().y;
    label->SetText(text);

    // Fades in over the first quarter, rises by one unit over the whole time, fades out over the last quarter.
    const float d = duration;
    auto getColor = [label] { return label->color; };
    auto setColor = [label](glm::vec4 c) { label->color = c; };
    label->color.a = 0;
    Tweens::Fade(getColor, setColor, 1.0f, d * 0.25f).SetTarget(*label);
    Tweens::Fade(getColor, setColor, 0.0f, d * 0.25f).SetDelay(d * 0.75f).SetTarget(*label);
    Ref<GameObject> labelObject(label->GetGameObject());
    // The callback holds a Ref and not a pointer, since the label may already be gone by the time
    // the move ends.
    Tweens::LocalMoveY(labelTransform, h + 0.5f, d).From(h - 0.5f).OnComplete([labelObject] {
        if (GameObject* o = labelObject.TryGet()) o->GetScene().Destroy(*o);
    });
}

// The finish line: everyone stops and sulks, confetti falls, and the win camera watches the thief
// run straight on.
void GameplayManager::PlayWinStage() {
    for (const Ref<Bot>& bot : bots) {
        bot->botState = BotState::Lose;
        bot->Angry();
    }
    // The thief's body is left alone here, so he keeps running; DanceForTheCamera is what halts
    // him.
    SetGameState(GameState::Bonus);
    GetScene().GetTrace().Event("win");
    audioManager->OnLevelEnd();
    confettiVfx->Play();
    HideHitPoints();
    SwitchCameraTo(CameraState::Win);
    audioManager->PlaySfx("LevelSuccess", 1, false, 0.5f);
}

void GameplayManager::DanceForTheCamera() {
    // The thief stops where the win run took him and dances for the camera.
    playerRigidbody->SetConstraints(RigidbodyConstraints::FreezeAll);
    playerRigidbody->SetVelocity(glm::vec3(0.0f));
    playerRigidbody->SetAngularVelocity(glm::vec3(0.0f));
    Transform& thief = player->GetTransform();
    if (GameObject* camera = GetScene().FindWithTag("MainCamera")) {
        // Turned about the vertical only, so he dances upright whatever the camera's height.
        glm::vec3 target = camera->GetTransform().GetPosition();
        target.y = thief.GetPosition().y;
        thief.LookAt(target);
    }
    animator->SetAnimation(AnimationType::Dance, -1, true, false, false, 0);
}

// A death: the street cheers, the thief falls and tumbles, and the lose camera looks on.
void GameplayManager::PlayDeathStage(DeathCause cause) {
    for (const Ref<Bot>& bot : bots)
        bot->botState = BotState::Win;
    // He falls and tumbles freely.
    playerRigidbody->SetConstraints(RigidbodyConstraints::None);
    playerRigidbody->SetUseGravity(true);
    // The state changes before the death event is written, so the trace shows "game_state" ahead
    // of "death".
    SetGameState(GameState::DeadStage);
    lastDeath = cause;
    GetScene().GetTrace().Event("death", {{"cause", DeathCauseName(cause)}});
    HapticImpact();
    PunchCamera(DEATH_PUNCH, DEATH_PUNCH_SECONDS);
    // Only the main camera lets go of the thief; the lose camera keeps the follow target that
    // BindCameraTo gave it.
    mainVCAM->SetFollow(nullptr);
    audioManager->OnLevelEnd();
    audioManager->PlaySfx("Death", 1, false, 0.5f);
    HideHitPoints();
    SwitchCameraTo(CameraState::Lose);
    animator->SetAnimation(AnimationType::Death, -1, true, false, false, 0);
}

void GameplayManager::HapticImpact() const {
    if (USING_HAPTIC && isHapticsEnabled) Haptics::LightImpact();
}

// Turns the rig named by the brain's `shake`, not the camera object, and does nothing if camera,
// brain or rig is absent. The third axis gets half the strength: 4 gives (4, 4, 2).
void GameplayManager::PunchCamera(float strength, float seconds) {
    GameObject* camera = GetScene().FindWithTag("MainCamera");
    CameraBrain* brain = camera ? camera->GetComponent<CameraBrain>() : nullptr;
    GameObject* rig = brain ? brain->shake.TryGet() : nullptr;
    if (!rig) return;
    Transform& t = rig->GetTransform();
    // A new punch starts from a still view, not from where the last one had swung to.
    Tweens::Complete(t);
    Tweens::ShakeRotation(t, seconds, glm::vec3(strength, strength, strength * 0.5f), punchRandom, PUNCH_VIBRATO);
}

void GameplayManager::HideHitPoints() {
    // The end views show the thief, not his bars floating over him.
    if (CharMovement* m = movement.TryGet())
        if (GameObject* bars = m->charHpObj.TryGet()) bars->SetActive(false);
}

// A second call pays and destroys nothing more, because the coin count is zero and the references
// to the level and the thief are empty by then.
void GameplayManager::EndSession() {
    SetGameState(GameState::MainMenu);
    // GainCoin has already saved the coins themselves, so only the part above a multiplier of 1 is
    // added: 7 coins at 1.5 give 3.5, cut to 3. A multiplier below 1 takes nothing away.
    const int bonus = static_cast<int>(std::max(0.0f, bonusMultiplier - 1) * static_cast<float>(numCoins));
    PlayerPreferences::Instance().AddCoin(bonus);
    const bool hadCoins = numCoins != 0;
    // Cleared only after the bonus is worked out and saved. The coins event below then reports a
    // level count of 0, and is left out if there was nothing to clear.
    numCoins = 0;
    bonusMultiplier = 1;
    if (hadCoins) TraceCoins();
    if (GameObject* levelObject = world.TryGet()) GetScene().Destroy(*levelObject);
    world.Reset();
    bots.clear();
    if (GameObject* thief = player.TryGet()) GetScene().Destroy(*thief);
    player.Reset();
    confettiVfx->Stop();
    isLevelReady = false;
    isBonusStageActive = false;
}

void GameplayManager::SpawnVfx(const std::string& key, glm::vec3 pos, float duration, Transform* parent) {
    // An unknown key throws from at(). The position is set after the effect is hung under
    // `parent`, so `pos` is not an offset from it.
    GameObject& effect = GetScene().Instantiate(*vfxs.at(key), parent);
    effect.GetTransform().SetPosition(pos);
    GetScene().Destroy(effect, duration);
}

void GameplayManager::Update() {
    // Samples the thief every THIEF_TRACE_EVERY frames rather than each frame, which keeps the
    // trace small.
    if (GetScene().Clock().frameCount % THIEF_TRACE_EVERY == 0) TraceThief();
}

void GameplayManager::TraceThief() {
    Trace& trace = GetScene().GetTrace();
    GameObject* thief = player.TryGet();
    // There is no thief before SetupGame or after EndSession, and then no event is written.
    if (!thief || !trace.Enabled()) return;
    const Transform& t = thief->GetTransform();
    const glm::vec3 p = t.GetPosition();
    const glm::vec3 v = playerRigidbody ? playerRigidbody->GetVelocity() : glm::vec3(0.0f);
    trace.Event("thief", {{"pos", Trace::Vec3(p.x, p.y, p.z)},
                          {"vel", Trace::Vec3(v.x, v.y, v.z)},
                          {"yaw", t.GetEulerAngles().y},
                          {"hp", movement ? movement->charHp : 0}});
}

void GameplayManager::TraceCoins() {
    Trace& trace = GetScene().GetTrace();
    // Tested first so that the saved balance is not fetched when nobody reads the trace.
    if (trace.Enabled())
        trace.Event("coins", {{"level", numCoins}, {"saved", PlayerPreferences::Instance().GetCoins()}});
}
