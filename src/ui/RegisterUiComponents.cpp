#include "core/GameComponents.h"
#include "core/GameplayManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiMethodRegistry.h"
#include "ui/EndLevelUIController.h"
#include "ui/GUIManager.h"

namespace {
// The main menu's full-screen start control calls the session controller's StartGame. Until
// the session controller has it, the control is bound to a call that does nothing.
template <class G>
void RegisterStartControl() {
    auto& methods = UiMethodRegistry::Instance();
    if constexpr (requires(G& g) { g.StartGame(); }) {
        methods.Add<G>("GameplayManager", "StartGame", &G::StartGame);
    } else {
        methods.AddErased(
            "GameplayManager", "StartGame",
            [](Scene& scene, GameObject* target) -> Component* {
                return target ? target->GetComponent<G>() : scene.FindObjectOfType<G>();
            },
            [](Component&) {});
    }
}
} // namespace

void RegisterUiComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<GUIManager>("GUIManager");
    r.Register<EndLevelUIController>("EndLevelUIController");
    RegisterStartControl<GameplayManager>();
}
