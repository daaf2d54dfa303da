#pragma once
// Base of everything a Ref can point at: nodes, scripts and assets.
// Each object owns a small shared handle; destruction clears it, which is how
// every Ref to the object learns that it is gone.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class Object;

struct ObjectHandle {
    Object* object = nullptr;
};

// Bit set on every object; the registry of scene nodes skips any object with a flag set.
enum HideFlags : uint32_t {
    HideNone = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSave = 4,
    NotEditable = 8,
};

// Thrown when code dereferences an empty or destroyed Ref; the frame loop catches and logs it.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string n) { name_ = std::move(n); }
    uint32_t hideFlags = HideNone;
    uint64_t instanceId() const { return id_; }

    const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }

protected:
    std::string name_;

private:
    std::shared_ptr<ObjectHandle> handle_;
    uint64_t id_;
};

}  // namespace engine
