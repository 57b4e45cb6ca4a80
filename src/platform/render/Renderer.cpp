/*
 * Keeps enabled renderers on their scene's live list and gathers their draws from it. Enabling
 * adds a renderer; disabling or destroying it takes it off, with the `listed` flag making repeats
 * harmless. Materials are shared until GetMaterial swaps the first slot for a private copy.
 */
#include "platform/render/Renderer.h"

#include "platform/render/BuiltinMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Scene.h"
#include <algorithm>

Renderer::~Renderer() {
    // Covers a renderer destroyed while still enabled, which would otherwise leave a dangling
    // pointer in the scene's list.
    Unlist();
}

const std::vector<Renderer*>& Renderer::In(Scene& scene) {
    return scene.Live<Renderer>().Items();
}

void Renderer::OnEnable() {
    if (listed) return;
    GetScene().Live<Renderer>().Add(this);
    listed = true;
}

void Renderer::OnDisable() {
    Unlist();
}

void Renderer::Unlist() {
    if (!listed) return;
    GetScene().Live<Renderer>().Remove(this);
    listed = false;
}

std::shared_ptr<Material> Renderer::GetSharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(material));
    else
        sharedMaterials.front() = std::move(material);
    // Forgets the private copy, so the next GetMaterial copies whatever was set here, even if it
    // is that same copy.
    ownMaterial.reset();
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    // A renderer keeps its own copy once made, even if someone shares it onward.
    if (ownMaterial && !sharedMaterials.empty() && sharedMaterials.front() == ownMaterial) return ownMaterial;
    // An empty list or a null first slot falls back to the default material, which is copied too
    // and so never changed through this renderer.
    const Material& source =
        sharedMaterials.empty() || !sharedMaterials.front() ? DefaultMaterial() : *sharedMaterials.front();
    ownMaterial = source.Instance();
    if (sharedMaterials.empty())
        sharedMaterials.push_back(ownMaterial);
    else
        sharedMaterials.front() = ownMaterial;
    return ownMaterial;
}

const Material& Renderer::MaterialAt(size_t index) const {
    if (index < sharedMaterials.size() && sharedMaterials[index]) return *sharedMaterials[index];
    return DefaultMaterial();
}

const Material& Renderer::DefaultMaterial() const {
    return BuiltinMaterials::Lit();
}

void Renderer::ListDraws(Scene& scene, DrawList& list) {
    // By index: a renderer's draws may enable another, which joins the list.
    const auto& all = In(scene);
    // The size is read again on each pass, so a renderer that joins during the walk is drawn this
    // frame.
    for (size_t i = 0; i < all.size(); ++i) {
        Renderer* r = all[i];
        if (!r->IsActiveAndEnabled()) continue;
        // Marks where this renderer's items begin; those from here to the list's new end get it as
        // owner, including any added before its CollectDraws threw.
        const size_t first = list.Items().size();
        scene.RunGuarded(r, "CollectDraws", [&] { r->CollectDraws(list); });
        for (size_t k = first; k < list.Items().size(); ++k)
            list.Items()[k].owner = r;
    }
}
