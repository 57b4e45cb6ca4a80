/*
 * Fills the shared ComponentRegistry with the UI toolkit's component types, each under the name
 * the template loader knows it by.
 */
#include "platform/ui/UiToolkitComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OverlayOnTop.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

void RegisterUiToolkitComponents() {
    auto& r = ComponentRegistry::Instance();
    // The keys are plain strings, separate from the C++ types: renaming a class leaves its key as
    // it was, while editing a string changes the registered name.
    r.Register<Canvas>("Canvas");
    r.Register<RectTransform>("RectTransform");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<Shadow>("Shadow");
    r.Register<Button>("Button");
    r.Register<Slider>("Slider");
    r.Register<InputField>("InputField");
    r.Register<GridLayoutGroup>("GridLayoutGroup");
    r.Register<OverlayOnTop>("OverlayOnTop");
}
