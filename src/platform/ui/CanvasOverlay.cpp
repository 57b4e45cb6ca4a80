/*
 * Turns the scene's canvases into a short list of draws in five steps. Visit walks each canvas top
 * down, carrying the group alpha and pressed scale, and Stage appends each visible graphic's
 * triangles, already in screen pixels, to shared arrays with one entry per graphic. AssignDepths
 * then finds which entries have to stay above others, a sort brings those that can share a draw
 * together, and BatchFor fills pooled meshes that go to the overlay list. The arrays and meshes
 * are members reused between collections, so each collection resets its counts and arrays before
 * walking.
 */
#include "platform/ui/CanvasOverlay.h"

#include "platform/render/BuiltinMaterials.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OverlayOnTop.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

CanvasOverlay::CanvasOverlay() = default;
CanvasOverlay::~CanvasOverlay() = default;

void CanvasOverlay::LayoutAll(Scene& scene) {
    Canvas::InDrawingOrder(scene, canvases);
    for (Canvas* c : canvases)
        c->Layout();
}

void CanvasOverlay::CollectOverlay(Scene& scene, OverlayList& list) {
    // The meshes in `batches` stay allocated; resetting the count just makes them free for reuse
    // from the first one.
    usedBatches = 0;
    graphicCount = 0;
    staged.clear();
    stagedIndices.clear();
    entries.clear();
    Canvas::InDrawingOrder(scene, canvases);
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled()) continue;
        // The walk reads the laid-out rectangles, so the layout has to be current before Visit; it
        // costs little when nothing changed.
        c->Layout();
        onTop.clear();
        Visit(c->GetTransform(), 1.0f, glm::mat4(1.0f));
        // What asked to be drawn on top, in hierarchy order, after the rest of the canvas.
        for (size_t i = 0; i < onTop.size(); ++i) {
            // A copy, because Visit may append to `onTop` and move its storage while the feedback
            // matrix is still in use. The loop tests the size again on each turn, so a subtree
            // deferred from inside a deferred one is drawn too, after those already waiting.
            const Deferred d = onTop[i];
            // Tells Visit to draw this node now; without it the node's own OverlayOnTop would
            // defer it again and the loop would not end.
            drawingOnTop = d.node;
            Visit(*d.node, d.alpha, d.feedback);
        }
        drawingOnTop = nullptr;
    }
    AssignDepths();

    // Depth by depth, each group of one texture and material together, in hierarchy order.
    order.resize(entries.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The index as last key keeps hierarchy order inside a group, where overlapping graphics may
    // share a depth, and makes the order total, so the unstable sort gives the same result every
    // time.
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const Entry &x = entries[a], &y = entries[b];
        if (x.depth != y.depth) return x.depth < y.depth;
        if (x.leader != y.leader) return x.leader < y.leader;
        return a < b;
    });
    for (uint32_t i : order) {
        const Entry& e = entries[i];
        Mesh& m = *BatchFor(e.texture, e.material).mesh;
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        for (uint32_t v = e.firstVertex; v < e.firstVertex + e.vertexCount; ++v) {
            const Vertex& sv = staged[v];
            m.positions.push_back(sv.position);
            m.uvs.push_back(sv.uv);
            // The text shader reads the stroke weight from the normal's x.
            m.normals.push_back(glm::vec3(sv.weight, 0.0f, -1.0f));
            m.colors.push_back(sv.color);
        }
        for (uint32_t k = e.firstIndex; k < e.firstIndex + e.indexCount; ++k)
            m.indices.push_back(base + stagedIndices[k]);
    }
    // Batches past `usedBatches` hold meshes left from a busier collection and are not drawn.
    for (size_t i = 0; i < usedBatches; ++i) {
        Batch& b = batches[i];
        b.mesh->MarkChanged();
        OverlayDraw draw;
        draw.mesh = b.mesh.get();
        draw.material = b.material;
        draw.texture = b.texture;
        list.Add(draw);
    }
}

// Compares each entry with all earlier ones, so the cost grows with the square of the graphic
// count. Two buttons side by side get depth 0 and their captions depth 1, giving two draws; an
// image laid over a caption would get depth 2. Overlapping entries of equal depth therefore have
// the same texture and material, which is what lets the groups within a depth be drawn in any
// order.
void CanvasOverlay::AssignDepths() {
    for (uint32_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        int depth = 0;
        for (uint32_t j = 0; j < i; ++j) {
            const Entry& below = entries[j];
            // Boxes that only touch do not overlap (cells of a grid side by side).
            const bool overlaps =
                e.min.x < below.max.x && below.min.x < e.max.x && e.min.y < below.max.y && below.min.y < e.max.y;
            if (!overlaps) continue;
            const bool shares = below.texture == e.texture && below.material == e.material;
            depth = std::max(depth, below.depth + (shares ? 0 : 1));
        }
        e.depth = depth;
        e.leader = i;
        // Entries are in hierarchy order, so the first match is the group's leader; with no match
        // the entry leads its own group.
        for (uint32_t j = 0; j < i; ++j)
            if (entries[j].depth == depth && entries[j].texture == e.texture && entries[j].material == e.material) {
                e.leader = entries[j].leader;
                break;
            }
    }
}

CanvasOverlay::Batch& CanvasOverlay::BatchFor(const Texture* texture, const Material* material) {
    // Looks at the last batch alone: joining an earlier one would draw these triangles before the
    // depths in between.
    if (usedBatches > 0) {
        Batch& last = batches[usedBatches - 1];
        if (last.texture == texture && last.material == material) return last;
    }
    if (usedBatches == batches.size()) {
        batches.emplace_back();
        batches.back().mesh = std::make_unique<Mesh>();
        batches.back().mesh->name = "Canvas";
    }
    Batch& b = batches[usedBatches++];
    b.texture = texture;
    b.material = material;
    // A pooled mesh still holds the triangles of its previous use.
    b.mesh->Clear();
    return b;
}

// Appends the triangles in `scratch` to the last entry, moved by `offset` and coloured. It may run
// twice for one entry, shadow first, so the box and counts grow to cover both.
void CanvasOverlay::Stage(const glm::mat4& toScreen, const glm::vec2& offset, const glm::vec4& tint, bool shadowColour,
                          const glm::vec4& shadow, bool useAlpha) {
    Entry& e = entries.back();
    const size_t first = staged.size();
    // Indices count from the entry's first vertex, not from this call's. After a shadow of 4
    // vertices the base is 4, so the graphic's index 0 becomes 4.
    const uint32_t base = static_cast<uint32_t>(first) - e.firstVertex;
    staged.resize(first + scratch.vertices.size());
    // The box in locals: the compiler cannot keep `e` in registers while `staged` is written.
    glm::vec2 lo = e.min, hi = e.max;
    Vertex* out = staged.data() + first;
    for (const UiVertex& v : scratch.vertices) {
        glm::vec4 c = v.color * tint;
        // The shadow's colour replaces the graphic's, but fades still apply. With shadow alpha
        // 0.5, vertex alpha 0.5 and tint alpha 0.8 the result is 0.5 * 0.4 = 0.2, or 0.5 * 0.8 =
        // 0.4 when the graphic's alpha is not used.
        if (shadowColour) c = glm::vec4(glm::vec3(shadow), shadow.a * (useAlpha ? c.a : tint.a));
        const glm::vec2 local = v.position + offset;
        // The matrix product written out for a point with z = 0 and w = 1, which leaves out the
        // third column.
        const glm::vec2 p =
            glm::vec2(toScreen[0]) * local.x + glm::vec2(toScreen[1]) * local.y + glm::vec2(toScreen[3]);
        out->position = glm::vec3(p, toScreen[0].z * local.x + toScreen[1].z * local.y + toScreen[3].z);
        out->uv = v.uv;
        out->weight = v.extra.x;
        out->color = c;
        ++out;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    e.min = lo;
    e.max = hi;
    for (uint32_t i : scratch.indices)
        stagedIndices.push_back(base + i);
    e.vertexCount = static_cast<uint32_t>(staged.size()) - e.firstVertex;
    e.indexCount = static_cast<uint32_t>(stagedIndices.size()) - e.firstIndex;
}

// Draws the node, then its children, so children land on top. `alpha` and `feedback` are what the
// ancestors add up to; the node applies its own share before passing them on.
void CanvasOverlay::Visit(Transform& node, float alpha, const glm::mat4& feedback) {
    GameObject& object = node.GetGameObject();
    // Checking the object's own switch is enough, since the walk does not go below an inactive
    // parent.
    if (!object.IsAlive() || !object.IsActiveSelf()) return;
    RectTransform* rect = nullptr;
    Graphic* graphic = nullptr;
    Shadow* shadow = nullptr;
    Selectable* control = nullptr;
    for (const auto& c : object.Components()) {
        Component* p = c.get();
        if (!p->IsAlive()) continue;
        // The commonest kinds first: every element has a rectangle, most have a graphic.
        if (auto* r = dynamic_cast<RectTransform*>(p)) {
            if (!rect) rect = r;
        } else if (auto* gr = dynamic_cast<Graphic*>(p)) {
            if (!graphic) graphic = gr;
        } else if (auto* se = dynamic_cast<Selectable*>(p)) {
            if (!control) control = se;
        } else if (auto* g = dynamic_cast<CanvasGroup*>(p)) {
            alpha *= g->alpha;
        } else if (auto* sh = dynamic_cast<Shadow*>(p)) {
            if (!shadow) shadow = sh;
        } else if (auto* top = dynamic_cast<OverlayOnTop*>(p)) {
            if (top->IsEnabled() && &node != drawingOnTop) {
                onTop.push_back({&node, alpha, feedback});
                return;
            }
        }
    }
    if (alpha <= 0.0f) return; // nothing below a fully faded group shows

    glm::mat4 drawn = feedback;
    if (control && control->IsEnabled()) {
        const float s = control->VisualScale();
        if (s != 1.0f) {
            // Pressed feedback: the control and its children drawn smaller about its pivot.
            const glm::vec3 pivot = node.GetPosition();
            // Read from the right: pivot to the origin, scale, and back. With the pivot at x = 100
            // and a scale of 0.9, an edge at 150 moves to 145. The ancestors' feedback comes last,
            // so a control inside a pressed one shrinks with it.
            drawn = feedback * glm::translate(glm::mat4(1.0f), pivot) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(s, s, 1.0f)) * glm::translate(glm::mat4(1.0f), -pivot);
        }
    }

    if (graphic && rect && graphic->IsEnabled()) {
        const glm::vec4 tint = graphic->stateTint * glm::vec4(1.0f, 1.0f, 1.0f, alpha);
        // Skips a graphic that would be invisible, but its children are still visited below.
        if (graphic->color.a * tint.a > 0.0f) {
            scratch.Clear();
            graphic->PopulateMesh(scratch, rect->LaidOutRect()); // the layout ran just before
            if (!scratch.Empty()) {
                ++graphicCount;
                const Texture* texture = graphic->MainTexture();
                if (!texture) texture = Texture::White().get();
                const Material* material = graphic->material   ? graphic->material.get()
                                           : graphic->IsText() ? &BuiltinMaterials::Text()
                                                               : &BuiltinMaterials::Sprite();
                const glm::mat4 toScreen = drawn * node.LocalToWorld();
                // The box starts inside out so that the first staged vertex sets both corners;
                // Stage fills in the counts and AssignDepths the depth and leader.
                entries.push_back({texture, material, glm::vec2(1e30f), glm::vec2(-1e30f),
                                   static_cast<uint32_t>(staged.size()), 0, static_cast<uint32_t>(stagedIndices.size()),
                                   0, 0, 0});
                // Staged before the graphic in the same entry, so the shadow lies beneath it
                // without needing a draw of its own.
                if (shadow && shadow->IsEnabled())
                    Stage(toScreen, shadow->effectDistance, tint, true, shadow->effectColor, shadow->useGraphicAlpha);
                Stage(toScreen, glm::vec2(0.0f), tint, false, glm::vec4(0.0f), true);
            }
        }
    }
    for (Transform* child : node.Children())
        Visit(*child, alpha, drawn);
}
