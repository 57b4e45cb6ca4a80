#pragma once
// One shadow a character where characters cast a soft disc each instead of drawing into the
// shadow map (the cheap look, FrameView::blobShadows). A rigid mesh a character carries on its
// skeleton (a hat on the head bone) leaves the map with the character, whose disc stands for
// it; and a character that carries a contact shadow of its own (a soft sprite under its feet,
// marked Renderer::contactShadow) gets no disc besides it, so that it reads as it does where
// shadows are mapped.
#include "platform/render/DrawList.h"
#include <vector>

class CharacterShadows {
public:
    // Turns `castShadows` off on the items that a disc, or a character's own contact shadow,
    // stands for. Every item's owner is the Renderer that listed it.
    void Settle(std::vector<DrawItem>& items);

private:
    std::vector<const void*> skeletons; // the root bones of the frame's skinned items, sorted
    std::vector<const void*> holders;   // what each contact shadow hangs from, sorted
};
