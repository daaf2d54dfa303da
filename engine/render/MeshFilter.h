#pragma once
// Which mesh a node's renderer draws: a mesh asset, or a generated primitive by name
// ("cube", "sphere", "capsule", "cylinder", "plane", "quad").
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Script {
    ENGINE_SCRIPT(MeshFilter)
public:
    Ref<Mesh> mesh;
    std::string primitive;  // used when mesh is empty

    // The mesh asset, else the primitive; null when neither names a mesh.
    Mesh* sharedMesh();
    void SetMesh(Mesh* m) { mesh = Ref<Mesh>(m); }

    void OnCreate() override;
    static void Describe(TypeBuilder<MeshFilter>& t);
};

}  // namespace engine
