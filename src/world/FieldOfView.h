#pragma once
// A cop's sight. While active it looks for targets every 0.2 s inside a horizontal sector in
// front of the cop (radius viewRadius, opening viewAngle) that no obstacle hides; when the thief
// is among them the cop starts chasing and the cone switches itself off. After every frame it
// rebuilds the fan that shows the sector on the street, cut short where rays meet façades and
// barriers, with extra rays that find the obstacles' edges by bisection. The fan is cast when
// it is wanted (drawn, or read through ViewPoints and ViewMesh), not in a frame that only
// simulates: a headless run never casts it.
//
// The cone's object stands a little above the street so that its rays meet façades on the
// raised sidewalk and low barriers; its display child sits back down on the street.
//
// The fan is one mesh rebuilt in place: its point list and vertex and index arrays keep their
// capacity, so a frame of searching and drawing allocates nothing once the cone has drawn once.
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class Bot;
class Collider;
class Material;
class Mesh;
class MeshRenderer;
class PhysicsWorld;

// One ray of the fan: what it met, where it stopped, how far, at which world yaw.
struct ViewCastInfo {
    bool hit = false;
    glm::vec3 point{0.0f};
    float dst = 0;
    float angle = 0;
};

// The two sides of an obstacle edge found between two rays.
struct EdgeInfo {
    glm::vec3 pointA{0.0f};
    glm::vec3 pointB{0.0f};
};

class FieldOfView : public Behaviour, private MeshSource {
public:
    // Designer data (from the cop's template).
    bool mainModem = false; // locks the cone: SetActive requests are ignored while set
    bool isActive = false;
    float viewRadius = 0;
    float viewAngle = 0;       // degrees, centred on the cop's forward direction
    unsigned targetMask = 0;   // layers of things that can be seen (a list of layer names in data)
    unsigned obstacleMask = 0; // layers of things that block sight
    float meshResolution = 0;  // rays per degree of the drawn fan
    int edgeResolveIterations = 0;
    float edgeDstThreshold = 0;       // a jump between neighbouring rays' distances that counts as an edge
    float maskCutawayDst = 0.1f;      // outer vertices are pushed this far along the cone's local forward
    Ref<MeshRenderer> viewMeshFilter; // the display object that shows the fan

    // Run-time state.
    std::vector<Ref<GameObject>> visibleTargets; // what the last search saw
    std::shared_ptr<Mesh> viewMesh;              // "View Mesh", made in the start step (see ViewMesh)
    float findTargetTimer = SEARCH_INTERVAL;

    void SetActive(bool active);
    // Hides the fan and stops this cone for good, whatever mainModem says.
    void Deactivate();
    // Gives the fan a new material and eases radius and angle to the new values in 0.5 s.
    void ChangeViewProps(float _viewRadius, float _viewAngle, std::shared_ptr<Material> mat);
    // (sin a, 0, cos a); a local angle is measured from the cone's own yaw.
    glm::vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    // The world points of the fan's rim, left to right, and the fan's mesh, as of the last
    // frame the cone was active (cast now if that frame did not cast it).
    const std::vector<glm::vec3>& ViewPoints();
    const Mesh& ViewMesh();

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

    static constexpr float SEARCH_INTERVAL = 0.2f;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void RefreshMesh() override;
    // The change of ChangeViewProps, in this many visible steps this far apart.
    static constexpr int VIEW_PROPS_STEPS = 10;
    static constexpr float VIEW_PROPS_STEP_SECONDS = 0.05f;
    // A target this close to the border angle counts as on it (outside), against rounding.
    static constexpr double BORDER_TOLERANCE_DEGREES = 1e-4;
    // The rim keeps this share of the apex's opacity. The beam's own fade and its bright rim are
    // drawn by its material's texture along the radius, so the rim stays as opaque as the cop's end.
    static constexpr float RIM_OPACITY = 1.0f;
    static constexpr size_t FAN_VERTEX_ROOM = 512;
    static constexpr size_t TARGET_ROOM = 64;

    void FindVisibleTargets();
    void DrawFieldOfView();
    ViewCastInfo ViewCast(float globalAngle) const;
    EdgeInfo FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) const;
    bool IsEdge(const ViewCastInfo& a, const ViewCastInfo& b) const;
    void BuildMesh();
    void ShowDisplay(bool show);
    float WorldYaw() const;
    Routine AnimateViewProps(float _viewRadius, float _viewAngle);

    Ref<Bot> bot;                      // the cop sent chasing
    PhysicsWorld* physics = nullptr;   // the world of the current search or drawing
    std::vector<Collider*> overlaps;   // reused by every search
    std::vector<glm::vec3> viewPoints; // reused by every drawing
    bool fanStale = false;             // the cone moved or looked since the fan was cast
    // Layer names of the masks that were not known, reported by Validate.
    std::string unknownLayers;
};
