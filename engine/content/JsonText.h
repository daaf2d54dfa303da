#pragma once
// A JSON text together with where each of its values sits, so that a tool can change one value
// or add one entry and leave every other byte of a hand-formatted file as it was. Each edit
// returns the new text; parse that again for the next one.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class JsonText {
public:
    using OrderedJson = nlohmann::ordered_json;

    enum class Kind { Null, Bool, Number, String, Array, Object };
    struct Value {
        Kind kind = Kind::Null;
        size_t begin = 0, end = 0;  // [begin, end) of the value in the text
        std::string str;            // a string's decoded text
        std::vector<std::pair<std::string, size_t>> members;  // an object's keys and values, in order
        std::vector<size_t> keys;                             // where each member's key starts
        std::vector<size_t> items;                            // an array's values
    };

    // Throws std::runtime_error (with the line and column) on text that is not one JSON value.
    explicit JsonText(std::string text);

    const std::string& text() const { return text_; }
    size_t root() const { return 0; }
    const Value& at(size_t v) const { return values_[v]; }
    // An object's member (the last of that key, as parsers take it); npos when absent or not an object.
    size_t Member(size_t object, std::string_view key) const;
    // A string member's text; empty when absent or not a string.
    std::string String(size_t object, std::string_view key) const;

    // The text with the value replaced, laid out where the old one started.
    std::string Replace(size_t value, const OrderedJson& with) const;
    // The text with "key": value added after an object's member `after` (an index into its
    // members; npos: the last), on its own line with that member's indent when the members are
    // one a line, else on the same line.
    std::string AddMember(size_t object, const std::string& key, const OrderedJson& value, size_t after = std::string::npos) const;
    // The text with a value added after an array's last item, laid out the same way.
    std::string Append(size_t array, const OrderedJson& value) const;

    // 1-based line of a position, for messages and tests.
    size_t LineOf(size_t pos) const;

private:
    size_t ParseValue(size_t& pos);
    void SkipBlanks(size_t& pos) const;
    std::string ParseString(size_t& pos);
    [[noreturn]] void Fail(size_t pos, const std::string& why) const;
    std::string IndentOf(size_t pos) const;
    size_t ColumnOf(size_t pos) const;
    bool OneAPerLine(const Value& container) const;
    std::string Insert(const Value& container, std::string_view key, const OrderedJson& value, size_t after) const;

    std::string text_;
    std::vector<Value> values_;
};

}  // namespace engine
