#pragma once
// Reads mesh resources: JSON ({ "primitive": "Cube", "size": [1, 2, 1] }, or explicit
// "positions", "indices" and optional "normals", "uvs", "colors") and Wavefront OBJ (v, vt,
// vn, f; polygons become fans; z is mirrored into the game's left-handed world and the winding
// turned to match).
// Every fault names the file: InvalidDataError.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class Mesh;

class MeshLoader {
public:
    static std::shared_ptr<Mesh> Load(const std::filesystem::path& file);
    static void FromJson(const nlohmann::json& json, const std::string& where, Mesh& out);
    static void FromObj(const std::string& text, const std::string& where, Mesh& out);
};
