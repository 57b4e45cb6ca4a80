#pragma once
// What one drawn frame cost: draw calls and triangles (shadow pass included), read by the
// benchmarks and `--stats`, and written to the trace every 60 frames.
#include <cstdint>

struct RenderStats {
    int draws = 0;
    int64_t triangles = 0;
    int shadowDraws = 0; // part of `draws`
    int batches = 0;     // instanced groups of the scene passes
    int boneUploads = 0; // skin matrices sent to the GPU (shadow pass included)
};
