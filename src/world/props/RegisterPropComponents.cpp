/*
 * Fills the shared component registry with the prop behaviours, each under a string equal to its
 * class name, down to the lower-case stacktest. Register is a template over the class, so adding a
 * behaviour takes both its header above and a line in the function.
 */
#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "world/props/CoinAnimationController.h"
#include "world/props/EyeBlink.h"
#include "world/props/FaceCamera.h"
#include "world/props/HexagonController.h"
#include "world/props/HexagonField.h"
#include "world/props/HexagonStretch.h"
#include "world/props/HexagonTouch.h"
#include "world/props/Rotate.h"
#include "world/props/stacktest.h"

void RegisterPropComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
    r.Register<HexagonField>("HexagonField");
    r.Register<HexagonController>("HexagonController");
    r.Register<HexagonTouch>("HexagonTouch");
    r.Register<HexagonStretch>("HexagonStretch");
    r.Register<EyeBlink>("EyeBlink");
    r.Register<FaceCamera>("FaceCamera");
    r.Register<Rotate>("Rotate");
    r.Register<CoinAnimationController>("CoinAnimationController");
    r.Register<stacktest>("stacktest");
}
