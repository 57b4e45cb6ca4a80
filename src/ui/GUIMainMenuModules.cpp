// The UI manager's main menu modules: the sound and haptic toggles and the shop button.
#include "ui/GUIManager.h"

#include "audio/AudioManager.h"
#include "core/GameplayManager.h"
#include "core/ResourceLoader.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/haptics/Haptics.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"

// Fills the table of UI templates and runs the main menu's toggles and shop button. LoadModules
// has to run before MainMenuModules, which builds a toggle from its template the first time and
// afterwards only shows or hides it. A tap travels from the button's listener through HapticToggle
// or MuteToggle to the matching update method, which switches the picture, keeps the flag, applies
// it and saves it inverted, as a muted state.
void GUIManager::LoadModules() {
    UIModules["MuteButton"] = ResourceLoader::LoadPrefab("Prefabs/UI/MuteButton");
    UIModules["HapticButton"] = ResourceLoader::LoadPrefab("Prefabs/UI/HapticButton");
    UIModules["TapTap"] = ResourceLoader::LoadPrefab("Prefabs/UI/TapTap");
    UIModules["UIPopUp"] = ResourceLoader::LoadPrefab("Prefabs/UI/UIPopUp");
    UIModules["UITransition"] = ResourceLoader::LoadPrefab("Prefabs/UI/UITransition");
}

// A call with init false also creates toggles that do not exist yet, and either value applies the
// saved settings again.
void GUIManager::MainMenuModules(bool init) {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    // CreateToggle fills hapticButton through its slot argument. UpdateHapticState dereferences
    // that field, so the button has to exist before that call.
    Button& haptic =
        hapticButton ? *hapticButton : CreateToggle("HapticButton", &GUIManager::HapticToggle, hapticButton);
    haptic.GetGameObject().SetActive(init);
    UpdateHapticState(!prefs.IsHapticMuted());

    Button& mute = muteButton ? *muteButton : CreateToggle("MuteButton", &GUIManager::MuteToggle, muteButton);
    mute.GetGameObject().SetActive(init);
    UpdateAudioState(!prefs.IsSoundMuted());

    if (shopManager && shopManager->shopButton) shopManager->shopButton->GetGameObject().SetActive(init);
}

const Template& GUIManager::Module(const std::string& name) const {
    auto found = UIModules.find(name);
    // A lookup with find leaves the map as it is, where operator[] would insert an empty entry for
    // an unknown name. A null template counts as missing too.
    if (found == UIModules.end() || !found->second) throw KeyNotFoundError("no UI module \"" + name + "\"");
    return *found->second;
}

Button& GUIManager::CreateToggle(const std::string& module, void (GUIManager::*onClick)(), Ref<Button>& slot) {
    GameObject& object = GetScene().Instantiate(Module(module), &CanvasTransform());
    Button* button = object.GetComponent<Button>();
    if (!button) throw NullReferenceError("the UI module \"" + module + "\" has no Button at its root");
    // The listener is added only on creation, so showing the toggle again does not make one tap
    // fire twice.
    button->onClick.AddListener([this, onClick] { (this->*onClick)(); });
    slot = button;
    return *button;
}

// Both children are looked up before either is changed, so a missing one throws with the toggle
// still as it was.
void GUIManager::SwitchToggle(Button& toggle, bool isOn) {
    Transform& t = toggle.GetTransform();
    Transform* on = t.Find("On");
    Transform* off = t.Find("Off");
    if (!on || !off)
        throw NullReferenceError("toggle \"" + toggle.GetGameObject().name + "\" needs children On and Off");
    on->GetGameObject().SetActive(isOn);
    off->GetGameObject().SetActive(!isOn);
}

void GUIManager::HapticToggle() {
    UpdateHapticState(!isHapticOn);
    if (audioManager) audioManager->PlaySfx("Button", 1, false);
}

void GUIManager::MuteToggle() {
    // The volume changes first: muting is silent, unmuting is heard.
    UpdateAudioState(!isAudioOn);
    if (audioManager) audioManager->PlaySfx("Button", 1, false);
    if (isHapticOn) Haptics::LightImpact();
}

void GUIManager::UpdateHapticState(bool isActive) {
    // The picture goes first: if the toggle lacks a child, this throws before the flag, the
    // gameplay setting or the saved preference changes.
    SwitchToggle(*hapticButton, isActive);
    isHapticOn = isActive;
    if (gameplayManager) gameplayManager->isHapticsEnabled = isActive;
    PlayerPreferences::Instance().SaveHapticState(!isActive);
}

void GUIManager::UpdateAudioState(bool isActive) {
    SwitchToggle(*muteButton, isActive);
    isAudioOn = isActive;
    AudioListener::SetVolume(isActive ? 1.0f : 0.0f);
    PlayerPreferences::Instance().SaveSoundState(!isActive);
}
