#pragma once
// Something the frame draws: meshes, sprites, text labels, particles. Each renderer has its
// materials (shared by default) and world bounds. Enabled renderers join one list that the
// drawing system walks every frame; without a GL context (headless) they are plain data.
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Behaviour.h"
#include <memory>
#include <vector>

class DrawList;

class Renderer : public Behaviour {
public:
    ~Renderer() override;

    std::vector<std::shared_ptr<Material>> sharedMaterials; // shared by default (designer: material paths)
    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0; // among transparent draws, a higher order draws later (on top)
    // A soft shadow under the feet of the character this renderer's object hangs from (the
    // designers' shadow sprite): where characters cast a disc each, that character casts none
    // besides it (CharacterShadows.h).
    bool contactShadow = false;

    // The first material; setting it replaces the first slot (or adds it).
    std::shared_ptr<Material> GetSharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own instance of the first material, copied on the first call and then
    // kept: changing it changes only this renderer.
    std::shared_ptr<Material> GetMaterial();

    // Where the renderer is in the world (an empty box at the object's position when empty).
    virtual Bounds GetWorldBounds() const = 0;
    // Adds this frame's draws; called by the drawing system only, with a GL context.
    virtual void CollectDraws(DrawList& list) = 0;

    // The scene's enabled renderers on active objects, in the order they were enabled (the
    // render system draws them).
    static const std::vector<Renderer*>& In(Scene& scene);
    // Every enabled renderer's draws of this frame into `list`, each item's owner the renderer
    // that listed it; a renderer that throws is reported as a behaviour's fault and skipped.
    static void ListDraws(Scene& scene, DrawList& list);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The material of slot `index`, or the engine's default for this kind of renderer.
    const Material& MaterialAt(size_t index) const;
    virtual const Material& DefaultMaterial() const;

private:
    void Unlist();
    std::shared_ptr<Material> ownMaterial; // made by GetMaterial
    bool listed = false;
};
