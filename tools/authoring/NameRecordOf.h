/*
 * Implements the three lookups once for all reference types: each takes the stored name to the
 * current registry, which gets Value to fill. A record without a name, or a lookup without a
 * registry, leaves Value as it is.
 */
#pragma once
// The part every record shares but its reference type: the reference, the lookups through the
// registry, and the content description (name first, then the reference under `valueField`).
#include <type_traits>

#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "game/core/CollectorScript.h"
#include "tools/authoring/NameRecord.h"

template <typename T>
class NameRecordOf : public NameRecord {
public:
    engine::Ref<T> Value;

    void LoadByName() override {
        if (m_nameOfObject.empty()) return;
        if (CollectorScript* r = Registry()) r->InitProperty(Value, m_nameOfObject);
    }
    void LoadByRootChildName(const std::string& rootName) override {
        if (m_nameOfObject.empty()) return;
        if (CollectorScript* r = Registry()) r->InitPropertyWhereRootIs(Value, m_nameOfObject, rootName);
    }
    void LoadByParentChildName(const std::string& parentName) override {
        if (m_nameOfObject.empty()) return;
        if (CollectorScript* r = Registry()) r->InitPropertyWhereAnyParentIs(Value, m_nameOfObject, parentName);
    }
    engine::Node* ReferencedNode() const override {
        T* v = Value.get();
        if (!v) return nullptr;
        // The choice is made at compile time, so engine::Node needs no node() method of its own.
        if constexpr (std::is_same_v<T, engine::Node>) return v;
        else return &v->node();
    }

protected:
    template <typename Self>
    static void DescribeRecord(engine::StructBuilder<Self>& b, const char* valueField) {
        // A pointer to an inherited member has the base class's type; the casts turn it into a
        // member of Self, which the builder describes.
        b.Field("m_nameOfObject", static_cast<std::string Self::*>(&Self::m_nameOfObject))
            .Field(valueField, static_cast<engine::Ref<T> Self::*>(&Self::Value));
    }
};
