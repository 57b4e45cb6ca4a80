#pragma once
// The session controller: builds a level from its template (the thief, the street with its
// finish line, pedestrians and cops placed at random), starts it, counts the coins stolen in
// it, runs the win stage at the finish line and the death stage when the thief dies, and ends
// the session by banking the bonus and tearing the level down. It owns the game state and the
// three virtual cameras that frame the thief.
#include "core/CameraState.h"
#include "core/DeathCause.h"
#include "core/GameState.h"
#include "core/LevelEndFlow.h"
#include "core/MorvikBehaviour.h"
#include "platform/core/Random.h"
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Bot;
class CharAnimator;
class CharEquipment;
class CharInteractor;
class CharMovement;
class NameController;
class ParticleSystem;
class Rigidbody;
class Sprite;
class Template;
class VirtualCamera;

class GameplayManager : public MorvikBehaviour {
public:
    // Feature switches.
    static constexpr bool USING_PLAYER_NAMES = false;
    static constexpr bool USING_HAPTIC = true;
    static constexpr bool USING_MUTE = true;
    static constexpr bool USING_RADIAL_PROGRESS = false;

    // Resource paths of the templates loaded on wake-up, and of the level templates.
    static constexpr const char* LEVEL_PATH_PREFIX = "Prefabs/Levels/Level";

    glm::vec3 playerSpawnPoint{0.0f};
    Ref<VirtualCamera> mainVCAM;
    Ref<VirtualCamera> endVCAMWin;
    Ref<VirtualCamera> endVCAMLose;
    // The thief of the current level and his parts; empty between sessions.
    Ref<CharMovement> movement;
    Ref<CharAnimator> animator;
    Ref<CharInteractor> interactor;
    Ref<CharEquipment> equipment; // the thief's worn hat and skin
    Ref<Rigidbody> playerRigidbody;
    Ref<NameController> playerName; // nothing sets it: player names are switched off
    Ref<GameObject> player;
    std::map<std::string, std::shared_ptr<Template>> vfxs;
    std::map<std::string, std::shared_ptr<Template>> prefabs;
    std::vector<Ref<Bot>> bots; // exactly the characters made by the last SetupGame
    GameState gameState = GameState::MainMenu;
    CameraState cameraState = CameraState::Default;
    Ref<GameObject> world; // the level's instance, parent of every pedestrian and cop
    std::vector<std::shared_ptr<Sprite>> flagIcons;
    int numCoins = 0;
    float bonusMultiplier = 1;
    bool isHapticsEnabled = true;
    Ref<ParticleSystem> coinVfx;
    Ref<ParticleSystem> confettiVfx;
    Ref<GameObject> finishLine;
    bool isLevelReady = false;
    int level = 0;
    bool isBonusStageActive = false;
    DeathCause lastDeath = DeathCause::HitPoints; // what ended the last run that ended in a death

    // Builds the level from template number `level` (the state stays as it is).
    void SetupGame(int level);
    // Starts play: only from the main menu with no UI transition running, so repeated taps start once.
    void StartGame() { endFlow.StartPlay(); }
    // Stolen coins: counted for the level and saved at once.
    void GainCoin(glm::vec3 pos, int amount);
    // A label that fades in, rises by one unit and fades out over `duration`, then goes.
    void HoverText(const std::string& text, Transform* spawnOn, float duration);
    // The finish line: only during play.
    void RunWinStage() { endFlow.RunWinStage(); }
    // The thief dies: only during play; `cause` is what the trace reports.
    void Die(DeathCause cause = DeathCause::HitPoints) { endFlow.Die(cause); }
    // Leaves the end screen: banks the bonus and destroys the level and the thief.
    void EndSession();
    void SpawnVfx(const std::string& key, glm::vec3 pos, float duration, Transform* parent);
    // Whether the level is being played: thefts, hits, hazards and chases count only then.
    bool InPlay() const { return gameState == GameState::InGame; }
    // A light haptic tick for a theft, a hit or a death, when the player has haptics on.
    void HapticImpact() const;
    // A short shake of the view (degrees at its start, fading out over `seconds`) for a hit or a death.
    void PunchCamera(float strength, float seconds);
    // Changes the game state and traces the change; everything that sets the state goes through here.
    void SetGameState(GameState state);

    // How many of `bots` are cops.
    int CopCount() const;

    // The end of the level: its steps, its outcome and the multiplier chosen on its screen.
    LevelEndFlow& EndFlow() { return endFlow; }
    const LevelEndFlow& EndFlow() const { return endFlow; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Pedestrians stand from this z up to FINISH_CLEARANCE before the finish line.
    static constexpr float FIRST_ROW_Z = 6;
    static constexpr float FINISH_CLEARANCE = 10;
    static constexpr float COP_CHANCE = 0.1f;
    static constexpr float COUPLE_CHANCE = 0.3f; // cumulative with the cop's
    static constexpr float PATROL_CHANCE = 0.35f;
    static constexpr float ROW_GAP_MIN = 3;
    static constexpr int THIEF_TRACE_EVERY = 10; // frames
    static constexpr float DEATH_PUNCH = 3.0f;   // degrees
    static constexpr float DEATH_PUNCH_SECONDS = 0.45f;
    static constexpr int PUNCH_VIBRATO = 22; // swings per second
    static constexpr uint64_t PUNCH_SEED = 0x5EED5;

    void LoadResources();
    void PreloadVfxs();
    Routine InitialSetup();
    void SpawnBots();
    Bot& CreateBot(glm::vec3 pos, bool isCouple, bool isCop);
    void BindCameraTo(Transform& owner);
    void SwitchCameraTo(CameraState state);
    // The work of the flow's steps; the flow decides when.
    friend class LevelEndFlow;
    void PlayWinStage();
    void DanceForTheCamera();
    void PlayDeathStage(DeathCause cause);
    void HideHitPoints();
    static float SpacingOf(int level);
    void TraceThief();
    void TraceCoins();

    LevelEndFlow endFlow{*this};
    // The shakes draw from a stream of their own, so a punch never shifts the game's numbers.
    Random punchRandom{PUNCH_SEED};
};
