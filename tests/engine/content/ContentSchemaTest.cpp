// The validator's std::regex trips g++ 12's maybe-uninitialized false positive inside libstdc++.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

#include "engine/content/ContentSchema.h"
#include "support/TestEngine.h"

namespace {
namespace fs = std::filesystem;
using engine::Json;

// Generates the schema from the engine for each test and checks documents with an independent
// validator, so the schema is tested as an editor or other tool would apply it.
class ContentSchemaTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        // The base class comes first, because the schema is generated from the running engine and
        // its content.
        EngineTest::SetUp();
        schemaJson = engine::ContentSchema::Generate();
        valijson::SchemaParser parser;
        valijson::adapters::NlohmannJsonAdapter adapter(schemaJson);
        parser.populateSchema(adapter, schema);
    }
    // The validator's first few complaints, empty when the document is valid.
    std::string Check(const Json& doc) {
        valijson::Validator validator;
        valijson::ValidationResults results;
        valijson::adapters::NlohmannJsonAdapter adapter(doc);
        if (validator.validate(schema, adapter, &results)) return {};
        std::string out;
        valijson::ValidationResults::Error e;
        // Reports at most four errors to keep the message readable. Each popError takes one off
        // the results, and its context pieces are joined into the place in the document.
        for (int i = 0; i < 4 && results.popError(e); ++i) {
            std::string where;
            for (auto& p : e.context) where += p;
            out += where + ": " + e.description + "\n";
        }
        // An empty string means valid to the callers, so a failed document without any error
        // details must still return some text.
        return out.empty() ? "invalid" : out;
    }
    Json schemaJson;
    valijson::Schema schema;
};

TEST_F(ContentSchemaTest, EveryShippedFileValidates) {
    int checked = 0;
    for (auto& e : fs::recursive_directory_iterator(engine::AssetDatabase::Root())) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // Paths are made relative to the content root, with forward slashes on each platform,
        // which is the form ReadJson is given in these tests.
        std::string rel = fs::relative(e.path(), engine::AssetDatabase::Root()).generic_string();
        EXPECT_EQ(Check(engine::AssetDatabase::ReadJson(rel)), "") << rel;
        ++checked;
    }
    // Guards against passing with nothing checked, for example when the root points at the wrong
    // folder.
    EXPECT_GT(checked, 50);
}

TEST_F(ContentSchemaTest, DescribesScriptFieldsWithTypesDefaultsAndReferences) {
    const Json& defs = schemaJson["definitions"];
    // Must hold before the lookups below: defs is const, and indexing a const Json with a missing
    // key is not allowed.
    ASSERT_TRUE(defs.contains("fields.Camera"));
    const Json& fov = defs["fields.Camera"]["properties"]["fieldOfView"];
    EXPECT_EQ(fov["type"], "number");
    EXPECT_TRUE(fov.contains("default"));
    // A list field puts its element type under "items", and asset references share one definition
    // instead of repeating it in each field.
    EXPECT_EQ(defs["fields.MeshRenderer"]["properties"]["materials"]["items"]["$ref"], "#/definitions/assetRef");
    bool hasType = false;
    // Script names are an enum in the schema, which is why a document with an unknown type can be
    // refused.
    for (auto& t : defs["script"]["properties"]["type"]["enum"]) hasType |= t == "FingerController";
    EXPECT_TRUE(hasType);
}

TEST_F(ContentSchemaTest, BadFilesFail) {
    // Each entry is well-formed JSON with a mistake in its content. A syntax error would make
    // Json::parse throw and fail the test, not count as a refusal.
    const char* bad[] = {
        R"({"kind": "template", "root": {"name": "A", "colour": 1}})",
        R"({"kind": "template", "root": {"name": "A", "scripts": [{"type": "NoSuchScript"}]}})",
        R"({"kind": "template", "root": {"name": "A", "scripts": [{"type": "Camera", "fields": {"fieldOfView": "wide"}}]}})",
        R"({"kind": "template", "root": {"name": "A", "scripts": [{"type": "Camera", "fields": {"nope": 1}}]}})",
        R"({"kind": "template", "root": {"instance": "templates/hand.json", "overrides": [{"path": "Finger1", "script": "FingerController", "field": "isCorrectFinger", "value": 3}]}})",
        R"({"kind": "template", "root": {"instance": "templates/hand.json", "overrides": [{"path": "Finger1", "script": "FingerController", "field": "nope", "value": 3}]}})",
        R"({"kind": "scene", "roots": [{"name": "A", "position": [0, 1]}]})",
        // an enum value out of its range, an override path the template does not have
        R"({"kind": "template", "root": {"name": "A", "scripts": [{"type": "ChooserMiniGame", "fields": {"chooserType": 2}}]}})",
        R"({"kind": "template", "root": {"instance": "templates/hand.json", "overrides": [{"path": "Finger5", "active": false}]}})",
        // clips, controllers and materials are checked too
        R"({"kind": "clip", "length": 1, "curves": [{"path": "", "property": "localPosition.w", "keys": [[0, 1]]}]})",
        R"({"kind": "clip", "events": [{"time": 1, "op": "NoSuchOperation"}]})",
        R"({"kind": "controller", "states": [{"name": "A", "clip": 3}]})",
        R"({"kind": "controller", "states": [{"name": "A"}], "parameters": [{"name": "P", "type": "double"}]})",
        R"({"kind": "material", "shader": 3})",
        R"({"kind": "material", "colour": "#ffffff"})",
    };
    for (const char* doc : bad) EXPECT_NE(Check(Json::parse(doc)), "") << doc;
    // The counterpart of the fifth document above, with true in place of 3. It must pass, which
    // shows that the bad value was the cause there and not the instance, the path or the field
    // name.
    EXPECT_EQ(
        Check(Json::parse(
            R"({"kind": "template", "root": {"instance": "templates/hand.json", "overrides": [{"path": "Finger1", "script": "FingerController", "field": "isCorrectFinger", "value": true}]}})")),
        "");
}

}  // namespace
