/*
 * While the pointer button is held, each update turns one ray hit into one brush node: RaycastUV
 * gives a place inside the container and SpawnSpriteOfSplat puts a copy of the template there. Two
 * routes flatten the strokes: SpritesToTexture copies the quad material's texture into the
 * background sprite, at most once a frame, and SaveTexture reads paintRT into the base material.
 * Textures and sprites made here have to be handed to Release by this script. Pixel reads go
 * through the shared active render target, so the order of those calls matters.
 */
#include "tools/paint/SpritePainter.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/render/Graphics.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

ENGINE_REGISTER_SCRIPT(SpritePainter)

void SpritePainter::Describe(engine::TypeBuilder<SpritePainter>& t) {
    t.Field("convertToSingleTex", &SpritePainter::convertToSingleTex)
        .Field("brushTemplate", &SpritePainter::brushTemplate)
        .Field("brushColor", &SpritePainter::brushColor)
        .Field("layer", &SpritePainter::layer)
        .Range(0, 31)
        .Field("spritesContainer", &SpritePainter::spritesContainer)
        .Field("meshRaycastCamera", &SpritePainter::meshRaycastCamera)
        .Field("paintCamera", &SpritePainter::paintCamera)
        .Field("paintRT", &SpritePainter::paintRT)
        .Field("background", &SpritePainter::background)
        .Field("quadMaterial", &SpritePainter::quadMaterial)
        .Field("baseMaterial", &SpritePainter::baseMaterial)
        .Field("frameCount", &SpritePainter::frameCount);
    // The bound names differ from the methods behind them: an operation here passes no texture, so
    // "SaveTextureToFile" runs SaveAndWriteFile, and "SetBrushColor" takes the colour as text.
    t.Op("SetBrushColor", &SpritePainter::SetBrushColorHex);
    t.Op("SaveTexture", &SpritePainter::SaveTexture);
    t.Op("SaveTextureToFile", &SpritePainter::SaveAndWriteFile);
    t.Op("SpritesToTexture", &SpritePainter::SpritesToTexture);
}

namespace {
std::string Vec(engine::Vec2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string Vec(engine::Vec3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
}  // namespace

void SpritePainter::Initialize() {
    // A camera set in the scene wins. RaycastUV asks for the main camera again if none is found
    // here, so one that appears later still works.
    if (!meshRaycastCamera) meshRaycastCamera = engine::Ref<engine::Camera>(engine::Camera::main());
}

void SpritePainter::OnUpdate() {
    if (engine::Input::GetMouseButton(0)) DrawSplats();
}

void SpritePainter::OnDestroy() {
    // The last baked and saved textures have no successor whose arrival would release them, so
    // they go here.
    Release(bakedTexture_.get(), bakedSprite_.get());
    Release(savedTexture_.get());
}

void SpritePainter::DrawSplats() {
    auto [hit, position] = RaycastUV();
    if (hit) SpawnSpriteOfSplat(position);
}

// Returns a position in the container's space, or false with a zero vector. Callers must test the
// flag, because zero is also a real place: uv (0.5, 0.5) with s = 0.5 gives it.
std::pair<bool, engine::Vec3> SpritePainter::RaycastUV() {
    engine::Camera* cam = meshRaycastCamera.get();
    if (!cam) cam = engine::Camera::main();
    if (!cam) return {false, engine::Vec3(0)};
    engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, hit, 200, engine::LayerMask::GetMask("Default", "TransparentFX"))) {
        DLOG("miss");
        return {false, engine::Vec3(0)};
    }
    auto* mc = dynamic_cast<engine::MeshCollider*>(hit.collider.get());
    if (!mc || !mc->hasMesh()) {
        DLOG("not mesh collider");
        return {false, engine::Vec3(0)};
    }
    if (mc->sharedMesh()->uv().empty()) {
        // Without texture coordinates every hit would land on (0, 0): say so once per collider.
        bool reported = false;
        // This runs on every held frame, so the list of colliders already reported keeps the log
        // from filling with the same error.
        for (auto& r : reportedNoUv_) reported = reported || r.get() == mc;
        if (!reported) {
            reportedNoUv_.emplace_back(mc);
            engine::Log::Error("SpritePainter: the mesh of " + mc->node().Path() + " has no texture coordinates: nothing can be painted on it");
        }
        return {false, engine::Vec3(0)};
    }
    engine::Vec2 uv = hit.textureCoord;
    DLOG("pixelUV:" + Vec(uv));
    // Moves uv (0, 0) to the lower left corner of the paint camera's frame. With s = 0.5, uv
    // (0.75, 0.5) becomes (0.25, 0, 0).
    float s = paintCamera ? paintCamera->orthographicSize : 0.5f;
    return {true, engine::Vec3(uv.x - s, uv.y - s, 0)};
}

engine::Node* SpritePainter::SpawnSpriteOfSplat(engine::Vec3 position) {
    DLOG("uvPos:" + Vec(position));
    // The bake comes before the new brush exists, so it clears only earlier strokes; the new one
    // waits for a bake in a later frame.
    if (convertToSingleTex) SpritesToTexture();
    if (!brushTemplate) return nullptr;
    engine::Node* brush = engine::Instantiate(*brushTemplate);
    if (auto* r = brush->GetScript<engine::SpriteRenderer>()) r->color = brushColor;
    // The parent is set before the position, which is measured from the container.
    if (spritesContainer) brush->SetParent(spritesContainer.get(), false);
    brush->transform.SetLocalPosition(position);
    brush->layer = layer;
    return brush;
}

// Does its work at most once per engine frame, however many brushes are spawned. If two come in
// frame 10, the first call bakes and stores 10, and the second finds 10 and leaves the fresh brush
// alone.
void SpritePainter::SpritesToTexture() {
    const int now = static_cast<int>(engine::Time::frameCount());
    if (frameCount != now) {
        // Nowhere to bake into: the strokes stay as brushes rather than vanish.
        const char* missing = !background ? "background" : !quadMaterial ? "quadMaterial" : nullptr;
        // When both targets are missing, background is the one named. The frame is still recorded,
        // and the flag limits the error to one for the life of the script.
        if (missing) {
            if (!reportedNoBakeTarget_) {
                reportedNoBakeTarget_ = true;
                engine::Log::Error(fmt::format("SpritePainter on {}: convertToSingleTex is on but {} is not set; the strokes are kept, not baked",
                                               node().Path(), missing));
            }
            frameCount = now;
            return;
        }
        {
            // The casts to Asset give both branches one type and also select the ToTexture2D
            // overload that restores the active target. A null source is allowed and yields no
            // texture.
            engine::Asset* source = quadMaterial->mainTexture ? static_cast<engine::Asset*>(quadMaterial->mainTexture.get())
                                                               : static_cast<engine::Asset*>(quadMaterial->renderTexture.get());
            if (engine::Texture* baked = ToTexture2D(source)) {
                engine::Sprite* sprite = ToSprite(baked);
                // The renderer gets the new sprite before the old pair is released, so it is not
                // left pointing at a destroyed one.
                background->sprite = engine::Ref<engine::Sprite>(sprite);
                Release(bakedTexture_.get(), bakedSprite_.get());
                bakedTexture_ = engine::Ref<engine::Texture>(baked);
                bakedSprite_ = engine::Ref<engine::Sprite>(sprite);
            }
        }
        ClearBrushes();
    }
    frameCount = now;
}

void SpritePainter::SaveTexture() {
    engine::RenderTexture* rt = paintRT.get();
    if (!rt) return;
    // ReadPixels takes its pixels from the active target, so this has to come first. Afterwards
    // the target is emptied, not put back as in ToTexture2D.
    engine::RenderTexture::active = paintRT;
    auto* tex = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Texture>(rt->width, rt->height, engine::TextureFormat::RGB24, false));
    tex->SetName("CanvasTexture");
    tex->ReadPixels(engine::Rect{0, 0, static_cast<float>(rt->width), static_cast<float>(rt->height)}, 0, 0);
    tex->Apply();
    engine::RenderTexture::active.Reset();
    if (baseMaterial) {
        Release(savedTexture_.get());
        baseMaterial->mainTexture = engine::Ref<engine::Texture>(tex);
        savedTexture_ = engine::Ref<engine::Texture>(tex);
    } else {
        // With no material to show it, the new texture is released at once and savedTexture_ stays
        // as it was.
        Release(tex);
    }
    ClearBrushes();
}

void SpritePainter::ClearBrushes() {
    if (!spritesContainer) return;
    // The loop walks the live child list, so it relies on Destroy marking a node and removing it
    // later. Nodes already marked can still be listed and are passed over.
    for (auto& c : spritesContainer->children())
        if (!c->pendingDestroy()) engine::Destroy(c.get());
}

// Joining with an empty name adds the separator: a save folder "/saves" gives
// "/saves/UserCanvas/". An empty save folder would give a relative path, which is why
// SaveTextureToFile tests Resolve itself.
std::string SpritePainter::CanvasFolder() {
    std::filesystem::path dir = engine::SaveDir::Resolve() / "UserCanvas";
    return (dir / "").string();
}

engine::Routine SpritePainter::SaveTextureToFile(engine::Texture* texture) {
    namespace fs = std::filesystem;
    engine::Ref<engine::Texture> keep(texture);
    const std::string folder = CanvasFolder();
    auto fail = [&](const std::string& why) { engine::Log::Error("SpritePainter: cannot save the canvas to " + folder + kFileName + ": " + why); };
    // An empty result covers both a missing texture and one that cannot be encoded; the reference
    // tells them apart for the message.
    std::vector<uint8_t> png = keep ? keep->EncodeToPNG() : std::vector<uint8_t>{};
    std::error_code ec;
    if (png.empty()) {
        fail(keep ? "the texture is not readable" : "there is no texture");
    } else if (engine::SaveDir::Resolve().empty()) {
        fail("no save folder");
    } else if (fs::create_directories(folder, ec); ec && !fs::is_directory(folder)) {
        // An error from create_directories counts only if the folder is not there afterwards.
        fail(ec.message());
    } else {
        // A temporary name and a rename: a crash never leaves half a picture under the real name.
        const fs::path file = fs::path(folder) / kFileName;
        fs::path tmp = file;
        // Gives "CanvasTexture.png.saving" beside the real file, so the rename stays within one
        // folder.
        tmp += ".saving";
        bool written = false;
        {
            // The inner scope closes the stream before the rename or removal below, which some
            // platforms refuse on an open file.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            if (out) {
                out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
                // Flushing before the test brings out write errors such as a full disk, which
                // would go unnoticed if they came up at closing.
                written = static_cast<bool>(out.flush());
            }
        }
        if (!written) {
            fs::remove(tmp, ec);
            fail("the file cannot be written");
        } else if (fs::rename(tmp, file, ec); ec) {
            fs::remove(tmp, ec);
            fail(ec.message());
        } else {
            // The message ends its line; the file's place follows on the next.
            engine::Log::Info(std::string("<color=orange>Saved Successfully!</color>\n") + folder + kFileName);
        }
    }
    // The only suspension point, and what makes this function a coroutine. Encoding and writing
    // above run in one step, within a single frame.
    co_await engine::NextFrame{};
}

// Both branches draw the source into a temporary target and read that back, so a plain texture
// need not be readable itself. The caller owns the result. Null, or an asset of another kind,
// fails both casts and returns null.
engine::Texture* SpritePainter::ToTexture2D(engine::Asset* source) {
    if (auto* rt = dynamic_cast<engine::RenderTexture*>(source)) {
        // Through a copy, as any texture: the active target is left as it was.
        auto* tex = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Texture>(rt->width, rt->height));
        engine::Ref<engine::RenderTexture> previous = engine::RenderTexture::active;
        engine::RenderTexture* tmp = engine::RenderTexture::GetTemporary(rt->width, rt->height, 32);
        engine::Graphics::Blit(rt, tmp);
        engine::RenderTexture::active = engine::Ref<engine::RenderTexture>(tmp);
        tex->ReadPixels(engine::Rect{0, 0, static_cast<float>(rt->width), static_cast<float>(rt->height)}, 0, 0);
        tex->Apply();
        // The earlier target is restored before the temporary one is given back, so the active
        // target does not refer to a released one.
        engine::RenderTexture::active = previous;
        engine::RenderTexture::ReleaseTemporary(tmp);
        return tex;
    }
    auto* src = dynamic_cast<engine::Texture*>(source);
    if (!src) return nullptr;
    auto* tex = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Texture>(src->width(), src->height()));
    engine::Ref<engine::RenderTexture> previous = engine::RenderTexture::active;
    engine::RenderTexture* tmp = engine::RenderTexture::GetTemporary(src->width(), src->height(), 32);
    engine::Graphics::Blit(src, tmp);
    engine::RenderTexture::active = engine::Ref<engine::RenderTexture>(tmp);
    tex->ReadPixels(engine::Rect{0, 0, static_cast<float>(src->width()), static_cast<float>(src->height())}, 0, 0);
    tex->Apply();
    engine::RenderTexture::active = previous;
    engine::RenderTexture::ReleaseTemporary(tmp);
    return tex;
}

// Chosen by the static type of the argument: a RenderTexture pointer comes here, an Asset pointer
// goes to the overload above. The caller has to reset the active target and release the texture.
engine::Texture* SpritePainter::ToTexture2D(engine::RenderTexture* rt) {
    if (!rt) return nullptr;
    auto* tex = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Texture>(rt->width, rt->height));
    engine::RenderTexture::active = engine::Ref<engine::RenderTexture>(rt);
    tex->ReadPixels(engine::Rect{0, 0, static_cast<float>(rt->width), static_cast<float>(rt->height)}, 0, 0);
    tex->Apply();
    return tex;
}

engine::Sprite* SpritePainter::ToSprite(engine::Texture* texture) {
    if (!texture) return nullptr;
    return engine::Sprite::Create(texture, engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                                  engine::Vec2(0.5f));
}

void SpritePainter::Release(engine::Texture* texture, engine::Sprite* sprite) {
    // Without a current engine nothing is released, which matters when OnDestroy comes during
    // shutdown.
    if (!engine::Engine::HasCurrent()) return;
    auto& db = engine::AssetDatabase::Current();
    // The sprite goes first because it refers to the texture.
    if (sprite) db.DestroyRuntime(sprite);
    if (texture) db.DestroyRuntime(texture);
}

void SpritePainter::SetBrushColorHex(const std::string& hex) {
    try {
        // A colour that cannot be parsed throws before SetBrushColor is reached, so the old brush
        // colour stays.
        SetBrushColor(engine::ParseColor(engine::Json(hex)));
    } catch (const std::exception& e) { engine::Log::Warning("SpritePainter.SetBrushColor: " + std::string(e.what())); }
}

void SpritePainter::SaveAndWriteFile() {
    SaveTexture();
    engine::Texture* saved = savedTexture_.get();
    // Covers a SaveTexture that returned early for lack of paintRT: the material's present texture
    // is written instead. If that is missing too, the routine gets null and logs that there is no
    // texture.
    if (!saved && baseMaterial) saved = baseMaterial->mainTexture.get();
    engine::StartRoutine(*this, SaveTextureToFile(saved));
}
