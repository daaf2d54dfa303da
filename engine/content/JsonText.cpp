/*
 * Parses a JSON text once, in the constructor, into a flat list of values that refer to each other
 * by index and to the text by byte offset. Edits cut the text at those offsets and splice in newly
 * formatted pieces, so the bytes outside the cut are copied unchanged. An edit returns a new
 * string and leaves the object as it was, so the offsets go on describing the old text. Parsing
 * moves one shared position forward, and each helper leaves it just past what it consumed.
 */
#include "engine/content/JsonText.h"

#include <cctype>
#include <stdexcept>

#include "engine/content/SceneSaver.h"

namespace engine {

namespace {
bool Blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The first byte carries the length mark and the top bits, each later one 0x80 plus six bits.
// U+20AC gives 0xE0|0x02, 0x80|0x02, 0x80|0x2C, which is E2 82 AC.
void PutUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

JsonText::JsonText(std::string text) : text_(std::move(text)) {
    size_t pos = 0;
    SkipBlanks(pos);
    // The outermost value is the first to be added and so gets index 0, which root() relies on.
    ParseValue(pos);
    SkipBlanks(pos);
    if (pos != text_.size()) Fail(pos, "text after the JSON value");
}

void JsonText::Fail(size_t pos, const std::string& why) const {
    throw std::runtime_error("line " + std::to_string(LineOf(pos)) + ", column " + std::to_string(ColumnOf(pos) + 1) + ": " + why);
}

size_t JsonText::LineOf(size_t pos) const {
    size_t line = 1;
    for (size_t i = 0; i < pos && i < text_.size(); ++i) line += text_[i] == '\n';
    return line;
}

// Counts bytes from the start of the line, from 0; Fail adds 1 for people.
size_t JsonText::ColumnOf(size_t pos) const {
    // The search starts before pos, so a newline at pos still belongs to the line it ends. At pos
    // 0 there is nothing before, and pos - 1 would wrap round and search the whole text.
    size_t start = pos == 0 ? std::string::npos : text_.rfind('\n', pos - 1);
    return start == std::string::npos ? pos : pos - start - 1;
}

std::string JsonText::IndentOf(size_t pos) const {
    // Stepping back by the column gives the start of the line; the blanks from there are returned
    // as written, tabs included.
    size_t start = pos - ColumnOf(pos), end = start;
    while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;
    return text_.substr(start, end - start);
}

void JsonText::SkipBlanks(size_t& pos) const {
    while (pos < text_.size() && Blank(text_[pos])) ++pos;
}

std::string JsonText::ParseString(size_t& pos) {
    if (pos >= text_.size() || text_[pos] != '"') Fail(pos, "expected a string");
    std::string out;
    for (++pos; pos < text_.size(); ++pos) {
        char c = text_[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= text_.size()) break;
        switch (text_[pos]) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto hex = [&](size_t at) -> unsigned {
                    if (at + 4 > text_.size()) Fail(at, "a short \\u escape");
                    return static_cast<unsigned>(std::stoul(text_.substr(at, 4), nullptr, 16));
                };
                unsigned cp = hex(pos + 1);
                // Ends on the last hex digit, not past it, because the loop's own ++pos takes the
                // next step.
                pos += 4;
                if (cp >= 0xD800 && cp < 0xDC00 && pos + 6 < text_.size() && text_[pos + 1] == '\\' && text_[pos + 2] == 'u') {
                    unsigned low = hex(pos + 3);
                    // Two escapes make one code point above 0xFFFF: D83D DE00 gives 0x10000 +
                    // (0x3D << 10) + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    pos += 6;
                }
                PutUtf8(out, cp);
                break;
            }
            default: out += text_[pos]; break;  // \" \\ \/
        }
    }
    Fail(pos, "a string without its closing quote");
}

size_t JsonText::ParseValue(size_t& pos) {
    if (pos >= text_.size()) Fail(pos, "expected a value");
    // Kept as an index, not a reference: nested calls append to values_ and may move its storage.
    // The slot is taken before the contents are parsed, so a container comes before the values
    // inside it.
    const size_t index = values_.size();
    values_.emplace_back();
    values_[index].begin = pos;
    const char c = text_[pos];
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        values_[index].kind = object ? Kind::Object : Kind::Array;
        ++pos;
        SkipBlanks(pos);
        if (pos < text_.size() && text_[pos] == (object ? '}' : ']')) {
            ++pos;
        } else {
            for (;;) {
                std::string key;
                if (object) {
                    values_[index].keys.push_back(pos);
                    key = ParseString(pos);
                    SkipBlanks(pos);
                    if (pos >= text_.size() || text_[pos] != ':') Fail(pos, "expected ':'");
                    ++pos;
                    SkipBlanks(pos);
                }
                // Parsed in a statement of its own, so that values_[index] is looked up only after
                // the nested call has finished growing the list.
                size_t v = ParseValue(pos);
                if (object) values_[index].members.emplace_back(std::move(key), v);
                else values_[index].items.push_back(v);
                SkipBlanks(pos);
                if (pos < text_.size() && text_[pos] == ',') {
                    ++pos;
                    SkipBlanks(pos);
                    // The next round demands another entry, so a comma right before the closing
                    // bracket is an error.
                    continue;
                }
                if (pos < text_.size() && text_[pos] == (object ? '}' : ']')) {
                    ++pos;
                    break;
                }
                Fail(pos, object ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
    } else if (c == '"') {
        values_[index].kind = Kind::String;
        std::string s = ParseString(pos);
        values_[index].str = std::move(s);
    } else if (text_.compare(pos, 4, "true") == 0 || text_.compare(pos, 5, "false") == 0) {
        values_[index].kind = Kind::Bool;
        pos += text_[pos] == 't' ? 4 : 5;
    } else if (text_.compare(pos, 4, "null") == 0) {
        // The kind needs no setting, as a new Value starts out as Null.
        pos += 4;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        values_[index].kind = Kind::Number;
        while (pos < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos])) || text_[pos] == '-' || text_[pos] == '+' ||
                                      text_[pos] == '.' || text_[pos] == 'e' || text_[pos] == 'E'))
            ++pos;
    } else {
        Fail(pos, "expected a value");
    }
    values_[index].end = pos;
    return index;
}

// Goes through all members without stopping at a match, so the last of several equal keys wins.
size_t JsonText::Member(size_t object, std::string_view key) const {
    if (object >= values_.size() || values_[object].kind != Kind::Object) return std::string::npos;
    size_t found = std::string::npos;
    for (auto& [k, v] : values_[object].members)
        if (k == key) found = v;
    return found;
}

std::string JsonText::String(size_t object, std::string_view key) const {
    size_t v = Member(object, key);
    return v != std::string::npos && values_[v].kind == Kind::String ? values_[v].str : std::string();
}

// The formatter gets the indent of the line the old value starts on and the column of its first
// byte. An index outside the list throws std::out_of_range.
std::string JsonText::Replace(size_t value, const OrderedJson& with) const {
    const Value& v = values_.at(value);
    const size_t indent = IndentOf(v.begin).size();
    return text_.substr(0, v.begin) + SceneSaver::FormatAt(with, indent, ColumnOf(v.begin)) + text_.substr(v.end);
}

// Needs a container with at least one entry, since front() has no meaning on an empty one; Insert
// deals with empty containers before it asks. With no newline at all, find gives npos, which is
// never below first.
bool JsonText::OneAPerLine(const Value& c) const {
    // Laid out one a line when the first entry starts on a later line than the bracket.
    size_t first = c.kind == Kind::Object ? c.keys.front() : values_[c.items.front()].begin;
    return text_.find('\n', c.begin) < first;
}

// Adds an entry behind an existing one, comma first, so the same splice works in the middle and at
// the end: {"a": 1, "b": 2} with "c": 3 after index 0 becomes {"a": 1, "c": 3, "b": 2}.
std::string JsonText::Insert(const Value& c, std::string_view key, const OrderedJson& value, size_t after) const {
    const bool object = c.kind == Kind::Object;
    // dump() adds the quotes and escapes what the key needs escaped; array items get no key text.
    const std::string keyText = object ? OrderedJson(std::string(key)).dump() + ": " : std::string();
    const size_t count = object ? c.members.size() : c.items.size();
    // Without an entry there is no layout to follow and no comma to write, so the whole container
    // is formatted anew with the one entry in it.
    if (count == 0) {
        OrderedJson whole = object ? OrderedJson::object() : OrderedJson::array();
        if (object) whole[std::string(key)] = value;
        else whole.push_back(value);
        return text_.substr(0, c.begin) + SceneSaver::FormatAt(whole, IndentOf(c.begin).size(), ColumnOf(c.begin)) + text_.substr(c.end);
    }
    // An index past the end, npos included, means the last entry.
    const size_t anchor = after < count ? after : count - 1;
    const Value& prev = values_[object ? c.members[anchor].second : c.items[anchor]];
    std::string entry;
    if (OneAPerLine(c)) {
        // An object's indent is read at the key, because the value may start on a later line than
        // its key.
        const std::string indent = IndentOf(object ? c.keys[anchor] : prev.begin);
        entry = ",\n" + indent + keyText + SceneSaver::FormatAt(value, indent.size(), indent.size() + keyText.size());
    } else {
        // Entries that share a line get one more on it.
        entry = ", " + keyText + SceneSaver::FormatAt(value, IndentOf(prev.end).size(), ColumnOf(prev.end) + 2 + keyText.size());
    }
    return text_.substr(0, prev.end) + entry + text_.substr(prev.end);
}

std::string JsonText::AddMember(size_t object, const std::string& key, const OrderedJson& value, size_t after) const {
    const Value& o = values_.at(object);
    if (o.kind != Kind::Object) throw std::logic_error("AddMember on a value that is not an object");
    return Insert(o, key, value, after);
}

// The empty key is ignored for arrays, and npos picks the last item.
std::string JsonText::Append(size_t array, const OrderedJson& value) const {
    const Value& a = values_.at(array);
    if (a.kind != Kind::Array) throw std::logic_error("Append on a value that is not an array");
    return Insert(a, {}, value, std::string::npos);
}

}  // namespace engine
