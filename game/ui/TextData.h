#pragma once
// Authored dialogue texts of a level, carried by the level catalogue. Nothing in the game reads
// them; they are kept so that the designers' data survives loading and saving.
//
// Content (kind "textData"):
//   { "kind": "textData", "firstTextCount": 2, "answerCount": 2,
//     "preQuestionPerson": ["Mum"], "preQuestionText": ["Guess what?"],
//     "answers": [ { "relationShipEffect": 1, "answerText": "Yes", "resultCount": 1,
//                    "afterQuestionPerson": ["Dad"], "afterQuestionText": ["Great!"] } ] }
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldTraits.h"

class TextData : public engine::Asset {
public:
    const char* AssetKind() const override { return "textData"; }

    struct AnswerData {
        int relationShipEffect = 0;
        std::string answerText;
        int resultCount = 0;
        std::vector<std::string> afterQuestionPerson;
        std::vector<std::string> afterQuestionText;

        static void DescribeStruct(engine::StructBuilder<AnswerData>& b) {
            b.Field("relationShipEffect", &AnswerData::relationShipEffect);
            b.Field("answerText", &AnswerData::answerText);
            b.Field("resultCount", &AnswerData::resultCount);
            b.Field("afterQuestionPerson", &AnswerData::afterQuestionPerson);
            b.Field("afterQuestionText", &AnswerData::afterQuestionText);
        }
    };

    int firstTextCount = 0;
    int answerCount = 0;
    std::vector<std::string> preQuestionPerson;
    std::vector<std::string> preQuestionText;
    std::vector<AnswerData> answers;

    // Throws engine::ContentFieldError("/field: reason") for bad data.
    static std::unique_ptr<TextData> FromJson(const engine::Json& j, engine::LoadContext& ctx);
};
