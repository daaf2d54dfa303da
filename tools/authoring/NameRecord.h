#pragma once
// Base of the name-reference records: a reference to a widget, node or script kept beside the
// name of what it refers to, so a broken reference can be found again by that name through the
// scene's registry (CollectorScript). Records are plain values in a script's fields; content
// writes them as {"m_nameOfObject": "CloseButton", "Value": {"node": "...", "script": "Button"}}.
#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/core/Node.h"

class CollectorScript;

class NameRecord : public engine::WalkedRecord {
public:
    std::string m_nameOfObject;

    // When the reference is set, m_nameOfObject becomes the referenced object's name; otherwise
    // the stored name stays.
    void SaveName();
    // With a stored name, fills an empty or destroyed reference from the registry.
    virtual void LoadByName() = 0;
    virtual void LoadByRootChildName(const std::string& rootName) = 0;
    virtual void LoadByParentChildName(const std::string& parentName) = 0;

    // The node of the referenced object (the node itself for a node reference); null when none.
    virtual engine::Node* ReferencedNode() const = 0;
    virtual const char* RecordType() const = 0;
    // "ButtonString(CloseButton)": the record's type and stored name, for log lines.
    std::string ToString() const;

    // The registry the records ask: the scene's CollectorScript, or the one a RegistryScope put
    // in place (authoring commands on a file that is not playing). Null when there is none.
    static CollectorScript* Registry();
    class RegistryScope {
    public:
        explicit RegistryScope(CollectorScript* registry);
        ~RegistryScope();
        RegistryScope(const RegistryScope&) = delete;
        RegistryScope& operator=(const RegistryScope&) = delete;

    private:
        CollectorScript* previous_;
    };

private:
    static CollectorScript* scoped_;
};
