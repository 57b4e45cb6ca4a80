#pragma once
// A pedestrian of the game's own template, wearing one of its presets, for the tests of the
// character kit and of how characters are drawn.
#include "platform/kit/CharacterCustomization.h"
#include "platform/resources/Template.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace test_support {

enum class Dress { AsThePreset, AtRandom };

// A pedestrian instantiated in `scene` with the body of `preset` (0 the man, 1 the woman),
// dressed at random from the scene's random as the street dresses its crowd (the default), or
// in the preset's own clothes. No frame has run: its behaviours have not started.
inline CharacterCustomization& Pedestrian(Scene& scene, int preset, Dress dress = Dress::AtRandom) {
    GameObject& o = scene.Instantiate(*Template::Load("Characters/Prefabs/Pedestrian"));
    CharacterCustomization& kit = *o.GetComponent<CharacterCustomization>();
    kit.SelectPreset(preset);
    if (dress == Dress::AtRandom) kit.Randomize();
    return kit;
}

} // namespace test_support
