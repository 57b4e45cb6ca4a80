// Garment files: any JSON is refused with an error naming the file and the garment, or gives
// garments that build on a body without a crash.
#include "FuzzSupport.h"
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/BodyRig.h"
#include "platform/kit/Garments.h"
#include "platform/kit/SkinnedMeshBuilder.h"
#include "platform/resources/Resources.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::SetUpGame();
    static const auto avatar = Resources::Instance().Load<Avatar>("Characters/Avatars/Female");
    static const BodyRig rig(*avatar, BodyProfile::Female());
    const auto j = nlohmann::json::parse(fuzz_support::Text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    std::shared_ptr<Garments> garments;
    try {
        garments = Garments::FromJson(j, "Fuzz/Garments");
    } catch (const GameError&) {
        return 0;
    }
    for (const std::string& name : garments->Names()) {
        SkinnedMeshBuilder b;
        garments->Build(name, rig, b);
    }
    return 0;
}
