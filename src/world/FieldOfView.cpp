/*
 * Gives a cop a vision cone that both detects targets and draws itself as a fan. Update searches
 * at intervals: an overlap query finds candidates, which then pass an angle test and an obstacle
 * ray, and a sighted player is handed to the parent Bot. The drawing is separate and lazy:
 * LateUpdate only marks the fan stale, and RefreshMesh casts the rays and rebuilds the mesh when
 * someone asks for it. Start must have created the mesh before it is read. Both paths share the
 * radius, angle and obstacle mask, so an animated change affects sight and drawing alike.
 */
#include "world/FieldOfView.h"

#include "platform/core/GameError.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "world/Bot.h"
#include <algorithm>
#include <cmath>

namespace {

// The designers write a mask as the names of its layers: ["Obstacle", "Ground"].
std::vector<std::string> LayerNames(unsigned mask) {
    std::vector<std::string> names;
    for (int layer = 0; layer < 32; ++layer)
        if (mask & Layers::Mask(layer)) names.push_back(Layers::ToName(layer));
    return names;
}

// Names without a layer from 0 to 31 are appended to `unknown`, quoted and separated by commas,
// and add no bit. The caller passes one string for both masks, so Validate can report them
// together.
unsigned MaskOf(const std::vector<std::string>& names, std::string& unknown) {
    unsigned mask = 0;
    for (const std::string& name : names) {
        const int layer = Layers::FromName(name);
        if (layer < 0 || layer > 31) {
            unknown += (unknown.empty() ? "\"" : ", \"") + name + "\"";
            continue;
        }
        mask |= Layers::Mask(layer);
    }
    return mask;
}

// Across the ground only: the fan is drawn and cast level at the cone's height.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0;
    return v;
}

// The product in float, as designers' values are, then halves to even: 45 x 0.1 makes 4 steps.
int StepCount(float viewAngle, float meshResolution) {
    const float product = viewAngle * meshResolution;
    return static_cast<int>(std::nearbyint(product));
}
} // namespace

void FieldOfView::VisitFields(FieldVisitor& v) {
    v("mainModem", mainModem);
    v("isActive", isActive);
    v("viewRadius", viewRadius);
    v("viewAngle", viewAngle);
    // The masks travel as names in both directions: the current bits become names, the visitor may
    // replace them, and the result is turned back into bits.
    std::vector<std::string> targetLayers = LayerNames(targetMask);
    std::vector<std::string> obstacleLayers = LayerNames(obstacleMask);
    v("targetMask", targetLayers);
    v("obstacleMask", obstacleLayers);
    unknownLayers.clear();
    targetMask = MaskOf(targetLayers, unknownLayers);
    obstacleMask = MaskOf(obstacleLayers, unknownLayers);
    v("meshResolution", meshResolution);
    v("edgeResolveIterations", edgeResolveIterations);
    v("edgeDstThreshold", edgeDstThreshold);
    v("maskCutawayDst", maskCutawayDst);
    v("viewMeshFilter", viewMeshFilter);
}

void FieldOfView::Validate() const {
    if (!unknownLayers.empty()) throw InvalidDataError("unknown layer " + unknownLayers + " in a mask");
    // Written as a negated comparison, here and below, so that NaN is rejected as well: each
    // comparison with NaN is false.
    if (!(viewRadius >= 0)) throw InvalidDataError("viewRadius must not be negative");
    if (!(viewAngle > 0 && viewAngle <= 360))
        throw InvalidDataError("viewAngle must be above 0 and at most 360 degrees");
    if (!(meshResolution > 0)) throw InvalidDataError("meshResolution must be above 0");
    // An angle of 4 degrees at resolution 0.1 gives 0.4, which rounds to 0 steps and would leave
    // no fan.
    if (StepCount(viewAngle, meshResolution) < 1)
        throw InvalidDataError("viewAngle " + std::to_string(viewAngle) + " times meshResolution " +
                               std::to_string(meshResolution) + " rounds to no step of the fan");
    if (edgeResolveIterations < 0) throw InvalidDataError("edgeResolveIterations must not be negative");
    if (!(edgeDstThreshold >= 0)) throw InvalidDataError("edgeDstThreshold must not be negative");
}

void FieldOfView::Start() {
    bot = GetGameObject().GetComponentInParent<Bot>();
    viewMesh = std::make_shared<Mesh>();
    viewMesh->name = "View Mesh";
    // Room for the widest fan and a crowd in sight, taken once: the fan is redrawn every frame it is drawn.
    viewMesh->positions.reserve(FAN_VERTEX_ROOM);
    viewMesh->normals.reserve(FAN_VERTEX_ROOM);
    viewMesh->uvs.reserve(FAN_VERTEX_ROOM);
    viewMesh->colors.reserve(FAN_VERTEX_ROOM);
    viewMesh->indices.reserve(3 * FAN_VERTEX_ROOM);
    overlaps.reserve(TARGET_ROOM);
    visibleTargets.reserve(TARGET_ROOM);
    if (MeshRenderer* renderer = viewMeshFilter.TryGet()) {
        renderer->mesh = viewMesh;
        renderer->meshSource = this;
    }
    SetActive(isActive);
}

void FieldOfView::OnDestroy() {
    // Cleared only while the renderer still points here, so a source set by someone else survives
    // and no pointer to a destroyed cone remains.
    if (MeshRenderer* renderer = viewMeshFilter.TryGet(); renderer && renderer->meshSource == this)
        renderer->meshSource = nullptr;
}

void FieldOfView::Update() {
    if (!isActive) return;
    findTargetTimer -= GetScene().Clock().deltaTime;
    if (findTargetTimer <= 0) {
        FindVisibleTargets();
        // Set afresh rather than added to, so a long frame causes one search and not a burst of
        // late ones.
        findTargetTimer = SEARCH_INTERVAL;
    }
}

void FieldOfView::LateUpdate() {
    // Cast when drawn or read: the sight test above does not need the fan.
    if (isActive) fanStale = true;
}

void FieldOfView::RefreshMesh() {
    if (!fanStale || !viewMesh) return;
    // Cleared before drawing, so several readers between two LateUpdate calls share a single cast
    // of the fan.
    fanStale = false;
    DrawFieldOfView();
}

const std::vector<glm::vec3>& FieldOfView::ViewPoints() {
    RefreshMesh();
    return viewPoints;
}

const Mesh& FieldOfView::ViewMesh() {
    RefreshMesh();
    return *viewMesh;
}

void FieldOfView::SetActive(bool active) {
    // Such a cone ignores switching in both directions, including the switch-off after a sighting,
    // so isActive keeps its designer value.
    if (mainModem) return;
    isActive = active;
    ShowDisplay(active);
}

void FieldOfView::Deactivate() {
    ShowDisplay(false);
    // Unlike SetActive this also works on a mainModem cone, and it leaves isActive unchanged.
    SetEnabled(false);
}

void FieldOfView::ShowDisplay(bool show) {
    if (MeshRenderer* renderer = viewMeshFilter.TryGet()) renderer->GetGameObject().SetActive(show);
}

void FieldOfView::ChangeViewProps(float _viewRadius, float _viewAngle, std::shared_ptr<Material> mat) {
    // The material changes at once, while the radius and angle follow step by step in the routine.
    viewMeshFilter->SetSharedMaterial(std::move(mat));
    StartRoutine(AnimateViewProps(_viewRadius, _viewAngle));
}

Routine FieldOfView::AnimateViewProps(float _viewRadius, float _viewAngle) {
    // Step sizes are fixed from the values at the start: from radius 5 to 7 in ten steps adds 0.2
    // each time.
    const float stepRadius = (_viewRadius - viewRadius) / VIEW_PROPS_STEPS;
    const float stepAngle = (_viewAngle - viewAngle) / VIEW_PROPS_STEPS;
    for (int i = 0; i < VIEW_PROPS_STEPS; ++i) {
        viewRadius += stepRadius;
        viewAngle += stepAngle;
        co_await WaitForSeconds{VIEW_PROPS_STEP_SECONDS};
    }
    // Ten additions drift; the last step lands exactly.
    viewAngle = _viewAngle;
    viewRadius = _viewRadius;
}

float FieldOfView::WorldYaw() const {
    return GetTransform().GetEulerAngles().y;
}

glm::vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    // A local angle is measured from the cone's own forward direction, so adding the yaw makes it
    // a world angle, where 0 is +z and 90 is +x.
    if (!angleIsGlobal) angleInDegrees += WorldYaw();
    const float a = glm::radians(angleInDegrees);
    return glm::vec3(std::sin(a), 0, std::cos(a));
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    physics = GetScene().GetSystem<PhysicsWorld>();
    if (!physics) return;
    const Transform& self = GetTransform();
    const glm::vec3 origin = self.GetPosition();
    const glm::vec3 forward = glm::normalize(Flat(self.Forward()));
    // The tolerance narrows the test slightly, so a target exactly on the border counts as
    // outside: at 90 degrees it must be less than 45 minus the tolerance off the centre.
    const double halfAngle = viewAngle / 2.0 - BORDER_TOLERANCE_DEGREES;
    physics->OverlapSphere(origin, viewRadius, targetMask, overlaps, false);
    for (Collider* collider : overlaps) {
        GameObject& target = collider->GetGameObject();
        // Tested in the plane of the drawn fan, along the ray the fan would cast toward the
        // target: a target that stands inside the drawing is seen however close it is, since
        // his feet below the cone's height no longer tilt the direction out of the fan.
        const glm::vec3 offset = Flat(target.GetTransform().GetPosition() - origin);
        const float distance = glm::length(offset);
        const glm::vec3 dir = offset / distance;
        // In double so that a target on the border stays on it; a target at the apex has no
        // direction (NaN) and is not seen.
        const double cosine = std::clamp(static_cast<double>(glm::dot(forward, dir)), -1.0, 1.0);
        // Rounding can push the dot product just past 1, where acos gives NaN and a target
        // straight ahead would be lost; hence the clamp. The negated test sends a real NaN to the
        // skip.
        if (!(glm::degrees(std::acos(cosine)) < halfAngle)) continue;
        RaycastHit hit;
        // The ray ends at the target's distance, so an obstacle behind the target does not hide
        // it.
        if (physics->Raycast(origin, dir, distance, obstacleMask, hit, false)) continue;
        if (target.CompareTag("Player")) {
            if (Bot* cop = bot.TryGet()) cop->ChaseTo(target, ChaseCause::Sight);
            // The loop still finishes, so other targets of this search are listed too. Once
            // switched off, Update returns early and visibleTargets keeps this result.
            SetActive(false);
        }
        visibleTargets.push_back(Ref<GameObject>(target));
    }
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
    const float g = glm::radians(globalAngle);
    const glm::vec3 dir(std::sin(g), 0, std::cos(g));
    const glm::vec3 origin = GetTransform().GetPosition();
    RaycastHit hit;
    if (physics && physics->Raycast(origin, dir, viewRadius, obstacleMask, hit, false))
        return ViewCastInfo{true, hit.point, hit.distance, globalAngle};
    // A miss still yields a point, at full range, so the fan has a rim where nothing blocks it.
    return ViewCastInfo{false, origin + dir * viewRadius, viewRadius, globalAngle};
}

bool FieldOfView::IsEdge(const ViewCastInfo& a, const ViewCastInfo& b) const {
    // Two hits also form an edge when their distances differ by more than the threshold: with 0.5,
    // hits at 3 and 4 are taken as separate obstacles.
    return a.hit != b.hit || (a.hit && b.hit && std::abs(a.dst - b.dst) > edgeDstThreshold);
}

// Bisects the angle between two neighbouring rays to locate an obstacle's edge. Between 10 and 12
// degrees it tries 11 first; four rounds shrink the gap from 2 to 0.125 degrees. pointA ends as
// the last point that matched the first ray, pointB as the last that did not.
EdgeInfo FieldOfView::FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) const {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    EdgeInfo edge;
    for (int i = 0; i < edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2;
        const ViewCastInfo c = ViewCast(angle);
        // Always measured against the ray passed in, not the narrowed side.
        if (c.hit == minViewCast.hit && !(std::abs(minViewCast.dst - c.dst) > edgeDstThreshold)) {
            minAngle = angle;
            edge.pointA = c.point;
        } else {
            maxAngle = angle;
            edge.pointB = c.point;
        }
    }
    return edge;
}

void FieldOfView::DrawFieldOfView() {
    // Fetched again because the fan can be read before a search has run; without physics each ray
    // simply reaches full range.
    physics = GetScene().GetSystem<PhysicsWorld>();
    viewPoints.clear();
    const int stepCount = StepCount(viewAngle, meshResolution);
    // Values animated or set by code may leave no step: draw nothing rather than divide by zero.
    if (stepCount >= 1) {
        const float stepAngle = viewAngle / stepCount;
        // The fan is centred on the yaw: 45 degrees in 4 steps makes five rays 11.25 apart, from
        // 22.5 left to 22.5 right.
        const float firstAngle = WorldYaw() - viewAngle / 2;
        ViewCastInfo old;
        for (int i = 0; i <= stepCount; ++i) {
            const ViewCastInfo c = ViewCast(firstAngle + stepAngle * i);
            if (i > 0 && IsEdge(old, c)) {
                const EdgeInfo e = FindEdge(old, c);
                // A point at the zero vector counts as not found and is left out.
                if (e.pointA != glm::vec3(0.0f)) viewPoints.push_back(e.pointA);
                if (e.pointB != glm::vec3(0.0f)) viewPoints.push_back(e.pointB);
            }
            // Pushed after the edge points, which lie between the previous ray and this one;
            // BuildMesh joins neighbours and relies on this angular order.
            viewPoints.push_back(c.point);
            old = c;
        }
    }
    // Runs even without points, so that a fan drawn earlier is cleared.
    BuildMesh();
}

void FieldOfView::BuildMesh() {
    Mesh& mesh = *viewMesh;
    mesh.Clear();
    if (viewPoints.size() < 2) {
        mesh.RecalculateBounds();
        return;
    }
    // The rays produced world points, while the vertices are relative to the cone's transform with
    // its apex at zero.
    const glm::mat4 toLocal = GetTransform().WorldToLocal();
    const glm::vec3 cutaway(0, 0, maskCutawayDst);
    // A radius of 0 would make the division below undefined.
    const float radius = std::max(viewRadius, 1e-6f);
    const glm::vec3 origin = GetTransform().GetPosition();
    mesh.positions.push_back(glm::vec3(0.0f));
    mesh.uvs.push_back(glm::vec2(0.5f, 0.0f));
    mesh.colors.push_back(glm::vec4(1.0f));
    for (const glm::vec3& p : viewPoints) {
        mesh.positions.push_back(glm::vec3(toLocal * glm::vec4(p, 1.0f)) + cutaway);
        // Along the radius: 0 at the cop, 1 at full range, for a texture's fade.
        const float along = std::min(glm::distance(p, origin) / radius, 1.0f);
        mesh.uvs.push_back(glm::vec2(0.5f, along));
        // Opacity falls linearly from 1 at the apex to RIM_OPACITY at full range; a point cut
        // short by an obstacle stays more opaque.
        mesh.colors.push_back(glm::vec4(1, 1, 1, 1.0f - (1.0f - RIM_OPACITY) * along));
    }
    const uint32_t n = static_cast<uint32_t>(viewPoints.size());
    // Vertex 0 is the apex, so view point k is vertex k + 1. Three points give two triangles, (0,
    // 1, 2) and (0, 2, 3).
    for (uint32_t k = 0; k + 1 < n; ++k) {
        mesh.indices.push_back(0);
        mesh.indices.push_back(k + 1);
        mesh.indices.push_back(k + 2);
    }
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}
