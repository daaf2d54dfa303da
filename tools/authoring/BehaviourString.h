#pragma once
// A name reference to any scene script. Value<T>() is the reference when it is a T, else none.
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "tools/authoring/NameRecord.h"

class BehaviourString : public NameRecord {
public:
    engine::Ref<engine::Script> m_value;

    template <typename T>
    T* Value() const {
        return dynamic_cast<T*>(m_value.get());
    }

    void LoadByName() override;
    void LoadByRootChildName(const std::string& rootName) override;
    void LoadByParentChildName(const std::string& parentName) override;
    engine::Node* ReferencedNode() const override;
    const char* RecordType() const override { return "BehaviourString"; }

    static void DescribeStruct(engine::StructBuilder<BehaviourString>& b) {
        b.Field("m_nameOfObject", static_cast<std::string BehaviourString::*>(&BehaviourString::m_nameOfObject))
            .Field("m_value", &BehaviourString::m_value);
    }
};
