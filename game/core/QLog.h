/*
 * Keeps a list of class names and a list of colours, both exposed as fields, and publishes the
 * script through a static reference when it is created.
 */
#pragma once
// Colour configuration holder for developer logs; nothing reads it yet.
#include <string>
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Math.h"
#include "engine/core/Script.h"

struct QLogData {
    std::string className;
    static void DescribeStruct(engine::StructBuilder<QLogData>& s) { s.Field("className", &QLogData::className); }
};

class QLog : public engine::Script {
    ENGINE_SCRIPT(QLog)
public:
    // The last QLog created.
    static inline engine::Ref<QLog> Instance;

    std::vector<QLogData> data;
    std::vector<engine::Color> colors;

    void CacheColors() {}
    void DecacheColors() {}

    // A later QLog simply takes over the reference; the earlier one is not destroyed, unlike
    // duplicates under Singleton's default.
    void OnCreate() override { Instance = this; }

    static void Describe(engine::TypeBuilder<QLog>& t) {
        t.Field("data", &QLog::data);
        t.Field("colors", &QLog::colors);
        t.Op("CacheColors", &QLog::CacheColors);
        t.Op("DecacheColors", &QLog::DecacheColors);
    }
};
