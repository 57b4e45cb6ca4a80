// The UI manager's HUD sections: the level boxes, the level progress and the controls hint.
#include "ui/GUIManager.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/GUIManagerParts.h"
#include <cmath>
#include <vector>

using gui::Fade;

void GUIManager::InitLevelsSection() {
    GameObject& section = *_levelsSectionUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);

    // 1. The group of five that holds the current level, and the current box in it.
    const int level = _currentLevel;
    const int r = ((level % LevelCount) + LevelCount) % LevelCount;
    const int shifted = level - (r == 0 ? 1 : 0);
    const int base = LevelCount * static_cast<int>(std::floor(static_cast<double>(shifted) / LevelCount));
    const int pos = r == 0 ? LevelCount : r;

    // 2. The boxes: completed, current (pulsing) and next, with key marks from the current box on.
    int completed = 0;
    for (int i = 1; i <= LevelCount; ++i) {
        GameObject& box = Child(section, "LevelBox" + std::to_string(i));
        Image& image = ChildComponent<Image>(section, box.name);
        Text* label = box.GetComponentInChildren<Text>(true);
        if (!label) throw NullReferenceError("level box \"" + box.name + "\" has no number label");
        // Counted wide: the group of the last level a store can hold reaches past it.
        const long long number = static_cast<long long>(base) + i;
        label->SetText(std::to_string(number));
        Fade(image, 1, LevelsAnimDuration);
        Fade(*label, 1, LevelsAnimDuration);

        Transform& t = box.GetTransform();
        Tweens::Rewind(t);
        Tweens::Kill(t);
        t.SetLocalScale(glm::vec3(1.0f));
        if (number < level) {
            image.sprite = _levelCompletedSprite;
            t.SetLocalScale(glm::vec3(CompletedBoxScale));
            ++completed;
        } else if (number > level) {
            image.sprite = _levelNextSprite;
        } else {
            image.sprite = _levelCurrentSprite;
            Tweens::Scale(t, CurrentBoxPulseScale, BoxPulseDuration).SetLoops(-1, LoopType::Yoyo);
        }

        if (KeysLevelsActive && i % KeyLevelsDivider == 0 && i >= pos && i != LevelCount)
            Fade(ChildComponent<Image>(section, "Level" + std::to_string(i) + "KeyIcon"), 1, LevelsAnimDuration);
    }

    // 3. The boss mark on the fifth box, pulsing when the boss level is the current one.
    if (BossLevelActive) {
        Image& skull = ChildComponent<Image>(section, "Level5SkullIcon");
        if (r == 0) Tweens::Scale(skull.GetTransform(), SkullPulseScale, BoxPulseDuration).SetLoops(-1, LoopType::Yoyo);
        Fade(skull, 1, LevelsAnimDuration);
    }

    // 4. The progress toward the chest.
    Slider& progress = ChildComponent<Slider>(section, "LevelProgress");
    progress.SetValue(static_cast<float>(completed) * SliderPerCompletedLevel);

    // 5. The shine turns for as long as the menu shows.
    Image& shine = ChildComponent<Image>(section, "ShineEffect");
    Tweens::Rotate(shine.GetTransform(), glm::vec3(0, 0, -360), ShineTurnDuration, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);

    // 6. The state becomes MainMenu once the shine has faded in.
    _isTransition = true;
    BeginTransition(Fade(shine, 1, LevelsAnimDuration).OnComplete([this] { EndTransition(); }));

    // 7. The chest, then the progress bar grows in.
    Ref<Slider> bar(&progress);
    Fade(ChildComponent<Image>(section, "ChestIcon"), 1, LevelsAnimDuration / 2).OnComplete([bar] {
        if (Slider* s = bar.TryGet()) Tweens::Scale(s->GetTransform(), 1.0f, LevelsAnimDuration / 2);
    });
}

void GUIManager::KillLevelsSection() {
    GameObject& section = *_levelsSectionUi;
    if (!section.IsActiveSelf()) return;
    const float duration = LevelsAnimDuration / 2;

    // 1. The boss mark; its end also hides the controls hint.
    Image& skull = ChildComponent<Image>(section, "Level5SkullIcon");
    Transform* skullTransform = &skull.GetTransform();
    Fade(skull, 0, duration).OnComplete([this, skullTransform] {
        Tweens::Rewind(*skullTransform);
        Tweens::Kill(*skullTransform);
        if (GameObject* controls = _controllerUi.TryGet()) controls->SetActive(false);
    });

    // 2. The shine stops turning once it is out.
    Image& shine = ChildComponent<Image>(section, "ShineEffect");
    Transform* shineTransform = &shine.GetTransform();
    Fade(shine, 0, duration).OnComplete([shineTransform] { Tweens::Kill(*shineTransform); });

    // 3. Key marks and boxes.
    for (int i = 1; i <= LevelCount; ++i) {
        if (i < LevelCount) Fade(ChildComponent<Image>(section, "Level" + std::to_string(i) + "KeyIcon"), 0, duration);
        GameObject& box = Child(section, "LevelBox" + std::to_string(i));
        Fade(ChildComponent<Image>(section, box.name), 0, duration);
        if (Text* label = box.GetComponentInChildren<Text>(true)) Fade(*label, 0, duration);
    }

    // 4. The progress bar shrinks away.
    Tweens::Scale(ChildComponent<Slider>(section, "LevelProgress").GetTransform(), 0.0f, duration / 2);

    // 5. The chest goes last and hides the section.
    Ref<GameObject> sectionRef(&section);
    Fade(ChildComponent<Image>(section, "ChestIcon"), 0, duration).OnComplete([this, sectionRef] {
        if (GameObject* s = sectionRef.TryGet()) GuiActiveState(false, *s);
    });
}

void GUIManager::InitLevelProgressSection() {
    GameObject& section = *_levelProgressSectionUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);
    // This game shows no level progress: the in-game state holds at once.
    if (GameType == ::GameType::None) {
        ChangeState(UIState::InGame);
        _isTransition = false;
    }
}

void GUIManager::KillLevelProgressSection() {
    GameObject& section = *_levelProgressSectionUi;
    if (!section.IsActiveSelf()) return;
    Ref<GameObject> sectionRef(&section);
    std::vector<Text*> labels;
    section.GetComponentsInChildren<Text>(labels, true);
    for (Text* label : labels)
        Fade(*label, 0, UiNotSpecificAnimDuration).OnComplete([this, sectionRef] {
            if (GameObject* s = sectionRef.TryGet()) GuiActiveState(false, *s);
        });
    std::vector<Image*> images;
    section.GetComponentsInChildren<Image>(images, true);
    for (Image* image : images)
        Fade(*image, 0, UiNotSpecificAnimDuration);
}

void GUIManager::InitControlsSection() {
    GameObject& section = *_controllerUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);
    if (ControllerType != ::ControllerType::DragFourWays) return;

    // A finger tracing a figure of eight, at the depth it has.
    Image& finger = ChildComponent<Image>(section, "Finger");
    Transform& t = finger.GetTransform();
    const float z = t.GetLocalPosition().z;
    t.SetLocalPosition(glm::vec3(140, -90, z));
    t.SetLocalScale(glm::vec3(FingerScale));
    std::vector<glm::vec3> path{{-10, 5, z}, {-50, -40, z}, {-10, -90, z}, {140, 5, z}, {185, -40, z}, {140, -90, z}};
    Tweens::LocalPath(t, std::move(path), FingerLoopDuration, PathType::CatmullRom, FingerPathResolution)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart)
        .SetId(DragFourWaysAnimId);
    Fade(finger, 1, ControlSectionFadeInDuration);
    Fade(ChildComponent<Image>(section, "Infinity"), 1, ControlSectionFadeInDuration);
}

void GUIManager::KillControlsSection() {
    GameObject& section = *_controllerUi;
    if (!section.IsActiveSelf()) return;
    Fade(ChildComponent<Image>(section, "Infinity"), 0, KillControlsFadeDuration);
    Fade(ChildComponent<Text>(section, "Text"), 0, KillControlsFadeDuration);
    Fade(ChildComponent<Image>(section, "Area"), 0, KillControlsFadeDuration);
    Fade(ChildComponent<Image>(section, "Arrow"), 0, KillControlsFadeDuration);
    Ref<GameObject> sectionRef(&section);
    Fade(ChildComponent<Image>(section, "Finger"), 0, KillControlsFadeDuration).OnComplete([this, sectionRef] {
        KillObjAnimLoop(DragFourWaysAnimId);
        if (GameObject* s = sectionRef.TryGet()) GuiActiveState(false, *s);
    });
}

void GUIManager::KillObjAnimLoop(const std::string& animName) {
    Tweens::Restart(animName);
    Tweens::Kill(animName);
}

void GUIManager::GuiActiveState(bool activeState, GameObject& guiName) {
    guiName.SetActive(activeState);
}
