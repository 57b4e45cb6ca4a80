/*
 * Keeps a mesh of glyph quads in step with a label's fields and hands it to the draw list.
 * GetTextBounds, GetMesh and CollectDraws compare the fields with a snapshot of the last build and
 * call Rebuild when they differ. GetWorldBounds is const and uses the bounds of the last build.
 */
#include "platform/text/TextMesh.h"

#include "platform/render/BuiltinMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Transform.h"
#include "platform/text/Font.h"

namespace {
// Colour is left out on purpose: Rebuild lays out in the default white, and the label's colour is
// applied per draw.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.fontSize == b.fontSize && a.alignment == b.alignment && a.anchor == b.anchor &&
           a.lineSpacing == b.lineSpacing && a.maxWidth == b.maxWidth && a.richText == b.richText;
}
} // namespace

bool TextMesh::Changed() const {
    TextSettings now;
    now.fontSize = fontSize;
    now.alignment = alignment;
    now.anchor = anchor;
    now.lineSpacing = lineSpacing;
    now.maxWidth = maxWidth;
    now.richText = richText;
    const Font* currentFont = font ? font.get() : nullptr;
    return !built || builtText != text || !SameSettings(now, builtSettings) || builtCharacterSize != characterSize ||
           builtFont != currentFont;
}

void TextMesh::Rebuild() {
    // The default is stored in the public field itself, so the next Changed call finds the same
    // pointer as builtFont, and VisitFields sees it too.
    if (!font) font = Font::Default();
    builtSettings = TextSettings{};
    builtSettings.fontSize = fontSize;
    builtSettings.alignment = alignment;
    builtSettings.anchor = anchor;
    builtSettings.lineSpacing = lineSpacing;
    builtSettings.maxWidth = maxWidth;
    builtSettings.richText = richText;
    builtText = text;
    builtCharacterSize = characterSize;
    builtFont = font.get();
    built = true;

    bounds = TextLayout::Build(*font, text, builtSettings, quads);
    // The layout works in text units; characterSize turns them into local units here and for each
    // quad below.
    bounds.min *= characterSize;
    bounds.max *= characterSize;
    mesh.Clear();
    for (const GlyphQuad& q : quads) {
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
        const glm::vec2 lo = q.min * characterSize, hi = q.max * characterSize;
        // Corners run lower left, upper left, upper right, lower right. The uvs must keep the same
        // order or the glyphs would appear flipped.
        const glm::vec2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        const glm::vec2 uvs[4] = {
            {q.uvRect.x, q.uvRect.y}, {q.uvRect.x, q.uvRect.w}, {q.uvRect.z, q.uvRect.w}, {q.uvRect.z, q.uvRect.y}};
        for (int i = 0; i < 4; ++i) {
            mesh.positions.push_back(glm::vec3(corners[i], 0.0f));
            // The Text shader reads the stroke weight from the normal's x.
            mesh.normals.push_back(glm::vec3(q.weight, 0.0f, -1.0f));
            mesh.uvs.push_back(uvs[i]);
            mesh.colors.push_back(q.color);
        }
        // Two triangles share the diagonal from corner 0 to 2; the second quad, with base 4, gets
        // 4, 5, 6, 4, 6, 7.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh.indices.push_back(base + i);
    }
    // Centre and half size of the layout box: min (-2, -1) and max (2, 1) give centre 0 and
    // extents (2, 1, 0).
    mesh.bounds =
        Bounds{glm::vec3((bounds.min + bounds.max) * 0.5f, 0.0f), glm::vec3((bounds.max - bounds.min) * 0.5f, 0.0f)};
    mesh.MarkChanged();
}

TextBounds TextMesh::GetTextBounds() {
    if (Changed()) Rebuild();
    return bounds;
}

const Mesh& TextMesh::GetMesh() {
    if (Changed()) Rebuild();
    return mesh;
}

Bounds TextMesh::GetWorldBounds() const {
    return mesh.bounds.Transformed(GetTransform().LocalToWorld());
}

void TextMesh::CollectDraws(DrawList& list) {
    if (Changed()) Rebuild();
    if (mesh.indices.empty() || color.a <= 0.0f) return;
    DrawItem item;
    // The item points at this component's own mesh, not a copy, so the mesh must outlive the item.
    item.mesh = &mesh;
    item.texture = font->Atlas().get();
    item.model = GetTransform().LocalToWorld();
    item.color = color;
    item.castShadows = false;
    item.receiveShadows = false;
    item.sortingOrder = sortingOrder;
    item.sortCenter = glm::vec3(item.model * glm::vec4(mesh.bounds.center, 1.0f));
    // Without shared materials the loop still runs once, for MaterialAt(0); with several, the same
    // mesh is added once for each.
    const size_t count = sharedMaterials.empty() ? 1 : sharedMaterials.size();
    for (size_t i = 0; i < count; ++i) {
        item.material = &MaterialAt(i);
        list.Add(item);
    }
}

const Material& TextMesh::DefaultMaterial() const {
    return BuiltinMaterials::Text();
}

void TextMesh::VisitFields(FieldVisitor& v) {
    v("text", text);
    v("fontSize", fontSize);
    v("characterSize", characterSize);
    v("color", color);
    v("alignment", alignment);
    v("anchor", anchor);
    v("lineSpacing", lineSpacing);
    v("maxWidth", maxWidth);
    v("richText", richText);
    v("font", font);
    v("materials", sharedMaterials);
    v("sortingOrder", sortingOrder);
}
