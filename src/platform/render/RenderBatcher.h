#pragma once
// Turns a frame's draw items into the passes the GPU runs, with no GL of its own: culls what
// the camera (or, for shadow casters, the sun) cannot see, gathers the skin matrices of the
// frame into one palette, sorts the opaque pass by material and mesh (near to far within them)
// and the transparent pass
// back to front, and merges neighbours with the same mesh, material and texture into one
// instanced batch. Shadow casters batch by mesh alone. The opaque meshes of the main queue (the
// characters and the street's things) are drawn as crowds instead (CrowdBuilder.h), one draw
// for all that look alike, the characters' first so that the street behind them is not shaded. All buffers are kept
// between frames.
#include "platform/render/CrowdBuilder.h"
#include "platform/render/DrawList.h"
#include "platform/render/ScreenOverlay.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 uvRect;
};

struct Batch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const Texture* texture = nullptr;
    int firstInstance = 0; // into Instances(), or into Particles() for a particle batch
    int instanceCount = 0;
    const glm::mat4* skin = nullptr;
    int boneCount = 0;
    int skinOffset = 0;  // into Skins(), or for a crowd into CrowdPalette(): its first matrix
    bool crowd = false;  // a crowd mesh, its bones read from CrowdPalette()
    bool rigid = false;  // a crowd of rigid meshes: one bone a vertex, its whole weight
    int firstIndex = 0;  // the run of the mesh's indices drawn: a crowd's, what its pass needs
    int indexCount = -1; // -1: all of them
    bool particles = false;
    bool receiveShadows = true;
    glm::vec4 clipRect{0, 0, -1, -1}; // overlay batches
};

struct FrameView {
    glm::mat4 viewProj{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraForward{0, 0, 1};
    glm::mat4 shadowViewProj{1.0f}; // the sun's box: casters outside it are dropped
    // Characters leave the shadow map and cast a soft dark disc on the ground each, all the
    // discs in one draw at the start of the transparent pass (the cheap look).
    bool blobShadows = false;
};

class RenderBatcher {
public:
    void Build(const std::vector<DrawItem>& items, const FrameView& view, bool shadows);
    void AddOverlay(const OverlayList& overlay, const Material& defaultMaterial);

    const std::vector<Batch>& Opaque() const { return opaque; }
    const std::vector<Batch>& Transparent() const { return transparent; }
    const std::vector<Batch>& ShadowCasters() const { return shadowCasters; }
    const std::vector<Batch>& Overlay() const { return overlay; }
    const std::vector<InstanceData>& Instances() const { return instances; }
    const std::vector<ParticleInstance>& Particles() const { return particles; }
    // Every skin matrix of the frame, each character's once (pieces with equal matrices share
    // them), each run starting on a multiple of SKIN_ALIGN matrices: one upload a frame.
    const std::vector<glm::mat4>& Skins() const { return skins; }
    // The crowds' bone matrices, each crowd's members one after another.
    const std::vector<glm::mat4>& CrowdPalette() const { return crowd.Palette(); }
    const CrowdBuilder& Crowd() const { return crowd; }
    // Once the device has drawn this frame: the crowds' CPU vertices are let go.
    void ReleaseCrowdVertices() { crowd.ReleaseDrawnVertices(); }
    static constexpr int SKIN_ALIGN = 4; // 256 bytes, the widest uniform-buffer offset alignment
    int CulledCount() const { return culled; }

private:
    struct Record {
        int queue;
        int shader;
        int material; // first-appearance order in this frame
        uint64_t texture;
        uint64_t mesh;
        float depth; // along the view, for the transparent pass
        int order;
        int index; // into the items, the final tie-break
        bool receiveShadows;
    };
    struct Blob {
        const void* skeleton;
        glm::vec3 ground; // under the character
        float radius;
    };
    void AddBlob(const DrawItem& item);
    void EmitCrowds(bool shadowPass);
    void EmitBlobs();
    void Emit(const std::vector<Record>& sorted, const std::vector<DrawItem>& items, std::vector<Batch>& out,
              bool shadowPass);

    std::vector<Record> opaqueRecords, transparentRecords, shadowRecords;
    std::vector<Batch> opaque, transparent, shadowCasters, overlay;
    std::vector<InstanceData> instances;
    std::vector<ParticleInstance> particles;
    std::vector<glm::mat4> skins;
    std::vector<int> skinOffsets; // per item
    CrowdBuilder crowd;
    std::vector<Batch> crowdBatches; // a pass's crowd draws before they join it, reused
    std::vector<Blob> blobs;
    int SkinOffset(const DrawItem& item, const DrawItem* previous, int previousOffset);
    // Open-addressing table from material to its ordinal, emptied every frame by a stamp.
    struct Slot {
        const Material* key = nullptr;
        int ordinal = 0;
        int shader = 0;
        uint32_t stamp = 0;
    };
    const Slot& MaterialSlot(const Material* m);
    std::vector<Slot> materialSlots;
    uint32_t stamp = 0;
    int nextOrdinal = 0;
    int culled = 0;
};
