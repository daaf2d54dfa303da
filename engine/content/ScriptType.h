/*
 * Builds the run-time description of a script class, so that content can create it, load and save
 * its fields and call its operations by name. A registration macro defines StaticType, whose first
 * call runs DefineType. That copies the base type's tables, lets the class's own Describe add to
 * them through a TypeBuilder, and hands the result to TypeRegistry. Describe's calls turn member
 * pointers into closures over a plain Script&, which cast back to the class when they run. The
 * base must therefore be described before the derived class, and the macro for derived types sees
 * to that.
 */
#pragma once
// Describing and registering script types (ENGINE_SCRIPT itself is in engine/core/TypeInfo.h).
//
//   class Spinner : public engine::Script {
//       ENGINE_SCRIPT(Spinner)
//   public:
//       float speed = 90;  // degrees per second
//       void Flip();
//       static void Describe(engine::TypeBuilder<Spinner>& t) {
//           t.Field("speed", &Spinner::speed);
//           t.Op("Flip", &Spinner::Flip);          // content may bind it (buttons, clip events)
//           t.Command("Reset", &Spinner::Reset);   // authoring command (--edit --run, inspector)
//       }
//   };
//   // in Spinner.cpp:
//   ENGINE_REGISTER_SCRIPT(Spinner)           // or ENGINE_REGISTER_SCRIPT_BASE(Spinner, BaseScript)
#include <type_traits>

#include "engine/content/FieldTraits.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/ResetRegistry.h"

namespace engine {

// Lives only while DefineType runs. The closures it stores capture member pointers and use the
// static Self, never the builder itself, so they stay valid after it is gone.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C may be T or one of its bases, so a class can describe a member it inherits; the assert
    // rejects a member of an unrelated class.
    template <typename M, typename C>
    TypeBuilder& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldDesc d;
        d.name = name;
        d.kind = FieldTraits<M>::kind;
        d.typeName = FieldTraits<M>::Name();
        d.load = [member](Script& s, const Json& j, LoadContext& c) { FieldTraits<M>::Load(Self(s).*member, j, c); };
        d.save = [member](const Script& s, SaveContext& c) { return FieldTraits<M>::Save(Self(s).*member, c); };
        d.copy = [member](Script& dst, const Script& src, const CloneMap& m) {
            FieldTraits<M>::Copy(Self(dst).*member, Self(src).*member, m);
        };
        d.address = [member](Script& s) -> void* { return static_cast<void*>(&(Self(s).*member)); };
        d.schema = [] { return SchemaOf<M>(); };
        // The closure keeps the raw name pointer, so the name must live as long as the type does,
        // as a string literal will.
        d.walk = [member, name](Script& s, const FieldVisitor& v) { WalkValue(Self(s).*member, name, v); };
        // Only these four exact types can be driven as a float. A bool becomes true above 0.5, and
        // an int is rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. For other types
        // setNumber and getNumber are not assigned here.
        if constexpr (std::is_same_v<M, float> || std::is_same_v<M, int> || std::is_same_v<M, double> || std::is_same_v<M, bool>) {
            d.setNumber = [member](Script& s, float v) {
                if constexpr (std::is_same_v<M, bool>) Self(s).*member = v > 0.5f;
                else if constexpr (std::is_same_v<M, int>) Self(s).*member = static_cast<int>(std::lround(v));
                else Self(s).*member = static_cast<M>(v);
            };
            d.getNumber = [member](const Script& s) { return static_cast<float>(Self(s).*member); };
        }
        // Declaring a name again replaces the whole descriptor in place. A derived class can so
        // redefine a field copied from its base, and the field keeps its position in the list.
        for (auto& f : info_.fields)
            if (f.name == d.name) {
                f = std::move(d);
                return *this;
            }
        info_.fields.push_back(std::move(d));
        return *this;
    }

    // The sound range of the field declared last (numbers only): `t.Field("reward", &C::reward).Range(0, 1e9)`.
    TypeBuilder& Range(double min, double max) {
        if (!info_.fields.empty()) {
            FieldDesc& f = info_.fields.back();
            f.hasRange = true;
            f.min = min;
            f.max = max;
        }
        return *this;
    }

    // The overloads pick the argument kind from the method's parameter type. The kind is stored
    // beside the call because std::get throws when the argument holds another type, so callers
    // must pass the kind recorded here.
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)()) {
        AddOp(name, OpArgKind::None, [fn](Script& s, const OpArg&) { (Self(s).*fn)(); });
        return *this;
    }
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)(int)) {
        AddOp(name, OpArgKind::Int, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(std::get<int>(a)); });
        return *this;
    }
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)(float)) {
        AddOp(name, OpArgKind::Float, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(std::get<float>(a)); });
        return *this;
    }
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)(bool)) {
        AddOp(name, OpArgKind::Bool, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(std::get<bool>(a)); });
        return *this;
    }
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)(const std::string&)) {
        AddOp(name, OpArgKind::String, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(std::get<std::string>(a)); });
        return *this;
    }
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)(Vec3)) {
        AddOp(name, OpArgKind::Vec3, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(std::get<Vec3>(a)); });
        return *this;
    }
    template <typename C>
    TypeBuilder& Op(const char* name, void (C::*fn)(const Vec3&)) {
        AddOp(name, OpArgKind::Vec3, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(std::get<Vec3>(a)); });
        return *this;
    }
    // An operation with an enum argument, bound with an int.
    template <typename C, typename E>
    requires std::is_enum_v<E> TypeBuilder& Op(const char* name, void (C::*fn)(E)) {
        // Recorded as Int, so content binds the enumerator's number: 1 calls the method with the
        // enumerator whose value is 1.
        AddOp(name, OpArgKind::Int, [fn](Script& s, const OpArg& a) { (Self(s).*fn)(static_cast<E>(std::get<int>(a))); });
        return *this;
    }
    // Any callable taking (T&, const OpArg&).
    TypeBuilder& OpFn(const char* name, OpArgKind kind, std::function<void(T&, const OpArg&)> fn) {
        AddOp(name, kind, [fn](Script& s, const OpArg& a) { fn(Self(s), a); });
        return *this;
    }

    // An authoring command: a designer runs it by name (`--edit FILE --run 'Node:Type.Name'`, the
    // inspector's buttons). It takes no argument; Engine::IsEditMode() tells it where it runs.
    template <typename C>
    TypeBuilder& Command(const char* name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        std::function<void(Script&)> call = [fn](Script& s) { (Self(s).*fn)(); };
        // A command of the same name, for instance one copied from the base, gets the new call and
        // keeps its place in the list.
        for (auto& c : info_.commands)
            if (c.name == name) {
                c.call = std::move(call);
                return *this;
            }
        info_.commands.push_back({name, std::move(call)});
        return *this;
    }

    // Marks an already described list field: an entry whose asset fails to load is logged and
    // left empty, and the rest of the file loads.
    TypeBuilder& FailedAssetsLeaveEmpty(const char* name) {
        // A name that matches no field changes nothing, so the Field call has to come first.
        // Fields copied from the base match too.
        for (auto& f : info_.fields)
            if (f.name == name) f.failedAssetsLeaveEmpty = true;
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    // An unchecked cast: a type's closures may only be given scripts of that class or of one
    // derived from it. Closures copied from a base type cast to that base, which also holds for
    // the derived script.
    static T& Self(Script& s) { return static_cast<T&>(s); }
    static const T& Self(const Script& s) { return static_cast<const T&>(s); }
    // A derived class that adds an operation under an inherited name replaces it, and may change
    // its argument kind as well.
    void AddOp(const char* name, OpArgKind kind, std::function<void(Script&, const OpArg&)> call) {
        for (auto& o : info_.ops)
            if (o.name == name) {
                o.arg = kind;
                o.call = std::move(call);
                return;
            }
        info_.ops.push_back({name, kind, std::move(call)});
    }
    TypeInfo& info_;
};

// False for a class that merely inherits Describe, since that function takes a TypeBuilder of the
// base. Such a class keeps just the tables copied from its base.
template <typename T>
concept HasOwnDescribe = requires(TypeBuilder<T>& b) {
    {T::Describe(b)};
}
&&std::is_same_v<decltype(&T::Describe), void (*)(TypeBuilder<T>&)>;

// The base's lists are copied by value, so the base must be complete by now; entries added to it
// later would not reach this type.
template <typename T>
TypeInfo& DefineType(const char* name, const TypeInfo* base) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->base = base;
    info->hooks = OverriddenHooks<T>();
    if (base) {
        info->fields = base->fields;
        info->ops = base->ops;
        info->commands = base->commands;
    }
    // An abstract class, or one without a public default constructor, gets no factory but is still
    // registered and can serve as a base.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->factory = [] { return std::unique_ptr<Script>(new T()); };
    TypeBuilder<T> b(*info);
    // Runs after the copy above, so that the class's own entries can replace inherited ones of the
    // same name.
    if constexpr (HasOwnDescribe<T>) T::Describe(b);
    return TypeRegistry::Add(std::move(info));
}

}  // namespace engine

// The static inside StaticType builds the type once, on the first call from anywhere. The
// reference at namespace scope makes that call during static initialization, so the type is
// registered even if no other code names it.
#define ENGINE_REGISTER_SCRIPT(Cls)                                                    \
    const ::engine::TypeInfo& Cls::StaticType() {                                      \
        static const ::engine::TypeInfo& t = ::engine::DefineType<Cls>(#Cls, nullptr); \
        return t;                                                                      \
    }                                                                                  \
    [[maybe_unused]] static const ::engine::TypeInfo& engine_type_##Cls = Cls::StaticType();

// Asking for Base::StaticType() inside the initializer builds the base first, whatever order the
// source files are initialized in.
#define ENGINE_REGISTER_SCRIPT_BASE(Cls, Base)                                                     \
    const ::engine::TypeInfo& Cls::StaticType() {                                                  \
        static const ::engine::TypeInfo& t = ::engine::DefineType<Cls>(#Cls, &Base::StaticType()); \
        return t;                                                                                  \
    }                                                                                              \
    [[maybe_unused]] static const ::engine::TypeInfo& engine_type_##Cls = Cls::StaticType();
