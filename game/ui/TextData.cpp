/*
 * Registers a loader for the dialogue asset kind and builds the asset from JSON. FromJson rejects
 * a non-object and unknown keys before loading, then fills each field through LoadField, so a
 * failure discards the half-built asset.
 */
#include "game/ui/TextData.h"

#include <set>

#include "engine/content/AssetDatabase.h"

namespace {

template <typename T>
void LoadField(const engine::Json& j, const char* key, T& out, engine::LoadContext& ctx) {
    // A missing key keeps the member's default, so each field is optional.
    if (!j.contains(key)) return;
    try {
        // The key goes in front of the inner message, so a bad entry in answers is reported under
        // "/answers".
        engine::FieldTraits<T>::Load(out, j[key], ctx);
    } catch (const engine::ContentFieldError& e) { throw engine::ContentFieldError(std::string("/") + key + ": " + e.what()); }
}

engine::AssetKindRegistration g_textDataKind("textData",
                                             [](const std::string&, const engine::Json* json, engine::LoadContext& ctx)
                                                 -> std::unique_ptr<engine::Asset> { return TextData::FromJson(*json, ctx); });

}  // namespace

std::unique_ptr<TextData> TextData::FromJson(const engine::Json& j, engine::LoadContext& ctx) {
    if (!j.is_object()) throw engine::ContentFieldError(": expected an object");
    // "kind" is accepted here but not loaded.
    static const std::set<std::string> kKeys = {"kind", "firstTextCount", "answerCount", "preQuestionPerson", "preQuestionText", "answers"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kKeys.count(it.key())) throw engine::ContentFieldError("/" + it.key() + ": unknown field");
    auto t = std::make_unique<TextData>();
    LoadField(j, "firstTextCount", t->firstTextCount, ctx);
    LoadField(j, "answerCount", t->answerCount, ctx);
    LoadField(j, "preQuestionPerson", t->preQuestionPerson, ctx);
    LoadField(j, "preQuestionText", t->preQuestionText, ctx);
    LoadField(j, "answers", t->answers, ctx);
    return t;
}
