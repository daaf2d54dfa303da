#pragma once
// Painting on a mesh with the pointer: while the pointer is held, a ray through it finds the
// texture coordinate of the mesh under it and a brush sprite is placed there under a container
// that a paint camera films into a render texture. Strokes are baked continuously into one
// background sprite (convertToSingleTex) or on request into a material (SaveTexture), and can
// be written as a PNG under UserCanvas/ in the save folder.
//
// Scene set-up: the container sits where only the paint camera (orthographic, size s, framing
// (-s, -s)..(s, s) around the container) sees it, on the brushes' layer; the surface has a
// MeshCollider with texture coordinates and a material showing paintRT.
//
// The bakes make textures and sprites; each is released as soon as the one that replaces it
// exists, so painting for any time holds the same number of them.
#include <string>
#include <utility>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

namespace engine {
class MeshCollider;
}

class SpritePainter : public Singleton<SpritePainter, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(SpritePainter)
    DLOG_SWITCH(SpritePainter)
public:
    enum class Layer { TransparentFX = 1 };

    bool convertToSingleTex = false;
    engine::Ref<engine::Node> brushTemplate;
    engine::Color brushColor{1, 1, 1, 1};
    int layer = static_cast<int>(Layer::TransparentFX);
    engine::Ref<engine::Node> spritesContainer;
    engine::Ref<engine::Camera> meshRaycastCamera;  // none: the main camera
    engine::Ref<engine::Camera> paintCamera;
    engine::Ref<engine::RenderTexture> paintRT;
    engine::Ref<engine::SpriteRenderer> background;
    engine::Ref<engine::Material> quadMaterial;
    engine::Ref<engine::Material> baseMaterial;
    int frameCount = -1;

    void Initialize();
    void OnUpdate() override;
    void OnDestroy() override;

    void SetBrushColor(engine::Color color) { brushColor = color; }
    void SaveTexture();
    // Writes the texture as UserCanvas/CanvasTexture.png in the save folder; the caller runs the
    // returned routine. A folder or file that cannot be written is one error in the log.
    engine::Routine SaveTextureToFile(engine::Texture* texture);
    void DrawSplats();
    std::pair<bool, engine::Vec3> RaycastUV();
    engine::Node* SpawnSpriteOfSplat(engine::Vec3 position);
    void SpritesToTexture();

    // A new readable RGBA texture with the pixels of any texture or render texture.
    static engine::Texture* ToTexture2D(engine::Asset* texture);
    // Reads a render texture; it stays the active target.
    static engine::Texture* ToTexture2D(engine::RenderTexture* renderTexture);
    // A sprite over the whole texture, pivot at the centre.
    static engine::Sprite* ToSprite(engine::Texture* texture);
    // Releases a texture and a sprite made by the functions above (either may be none).
    static void Release(engine::Texture* texture, engine::Sprite* sprite = nullptr);

    // Where SaveTextureToFile writes, with the platform's separator at the end.
    static std::string CanvasFolder();
    static constexpr const char* kFileName = "CanvasTexture.png";

    // Operations for bindings with no argument: the colour given as "#RRGGBB", and the save
    // button (bake, then write the baked texture).
    void SetBrushColorHex(const std::string& hex);
    void SaveAndWriteFile();

    static void Describe(engine::TypeBuilder<SpritePainter>& t);

private:
    engine::Ref<engine::Texture> bakedTexture_;
    engine::Ref<engine::Sprite> bakedSprite_;
    engine::Ref<engine::Texture> savedTexture_;
    std::vector<engine::Ref<engine::MeshCollider>> reportedNoUv_;
    bool reportedNoBakeTarget_ = false;
    void ClearBrushes();
};
