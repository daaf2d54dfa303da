/*
 * Resolves which mesh a node draws, an assigned asset taking precedence over a primitive name.
 */
#include "engine/render/MeshFilter.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(MeshFilter)

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh).Field("primitive", &MeshFilter::primitive); }

// Looks the primitive up early so that an unknown name is logged; sharedMesh would only return
// null for it.
void MeshFilter::OnCreate() {
    if (!mesh && !primitive.empty() && !Mesh::Primitive(primitive))
        Log::Error("MeshFilter on " + node().Path() + ": unknown primitive '" + primitive + "'");
}

Mesh* MeshFilter::sharedMesh() {
    if (Mesh* m = mesh.get()) return m;
    if (primitive.empty()) return nullptr;
    return Mesh::Primitive(primitive);
}

}  // namespace engine
