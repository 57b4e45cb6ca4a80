#pragma once
// The half of drawing a frame that needs no GL: lists the draws of the scene's renderers and
// its screen overlays, settles the characters' shadows, joins each character's pieces, and
// builds the passes (RenderBatcher) with the frame's camera, sun, fog and shadow-map view. The
// drawing system hands the result to the GPU; a benchmark can plan a real street's frames
// without a window. Every buffer is kept between frames.
#include "platform/render/CharacterShadows.h"
#include "platform/render/DrawList.h"
#include "platform/render/FrameParams.h"
#include "platform/render/RenderBatcher.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/ScreenOverlay.h"
#include "platform/render/SkinnedPieceMerger.h"
#include <cstdint>
#include <vector>

class Scene;

class FramePlanner {
public:
    // What the renderer's quality asks of a plan.
    struct Look {
        bool blobShadows = false; // characters cast a disc each, not into the shadow map
        float detailScale = 1.0f; // above 1 coarser levels of detail start nearer
        int shadowMapSize = 2048; // texels a side, to which the sun's view is snapped

        static Look Of(const RenderSettings& settings) {
            return Look{settings.blobShadows, settings.detailScale, settings.shadowMapSize};
        }
    };

    // For an image of `width` × `height` (the overlay's screen).
    FramePlanner(int width, int height, const Look& look);
    ~FramePlanner();

    // This frame of `scene`, through its main camera and its sun.
    void Plan(Scene& scene);
    const FrameParams& Frame() const { return frame; }
    const RenderBatcher& Batches() const { return batcher; }
    // Once the GPU holds the frame: the crowds' CPU copies are let go.
    void Drawn();
    // Meshes built since the start: characters' joined pieces and crowds (each when something
    // comes into view or changes; a steady frame builds none).
    int64_t BuildCount() const { return pieceMerger.BuildCount() + batcher.Crowd().BuildCount(); }

private:
    void Collect(Scene& scene);

    int width;
    int height;
    Look look;
    FrameParams frame;
    DrawList drawList;
    OverlayList overlayList;
    CharacterShadows characterShadows;
    SkinnedPieceMerger pieceMerger;
    RenderBatcher batcher;
    std::vector<ScreenOverlay*> overlaySources;
};
