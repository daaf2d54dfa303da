#pragma once
// A script reference of one kind: built from a BehaviourString (its name and reference), its
// Value is the reference when that is a T, else none.
#include "tools/authoring/BehaviourString.h"

template <typename T>
class ScriptString : public BehaviourString {
public:
    ScriptString() = default;
    explicit ScriptString(const BehaviourString& from) {
        m_nameOfObject = from.m_nameOfObject;
        m_value = from.m_value;
    }
    T* Value() const { return BehaviourString::Value<T>(); }
    const char* RecordType() const override { return "ScriptString"; }

    static void DescribeStruct(engine::StructBuilder<ScriptString>& b) {
        b.Field("m_nameOfObject", static_cast<std::string ScriptString::*>(&ScriptString::m_nameOfObject))
            .Field("m_value", static_cast<engine::Ref<engine::Script> ScriptString::*>(&ScriptString::m_value));
    }
};
