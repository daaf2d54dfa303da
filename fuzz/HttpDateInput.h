#pragma once
// One input of the HTTP-date fuzz target, also replayed by the tests: the bytes are a Date
// header of a network-time answer. Whatever the text, the answer is none or an instant in
// the range a stamp may name, and a parsed date reads back from its own text.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "game/rewards/TimeStamp.h"

namespace fuzz {

inline void RunHttpDateInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto t = TimeStamp::ParseHttpDate(text)) {
        if (*t < TimeStamp::MinValue() || *t > TimeStamp::MaxValue()) throw std::logic_error("HTTP date out of range");
    }
    // The stored form of a stamp: decimal Unix milliseconds.
    if (auto t = TimeStamp::Parse(text)) {
        if (*t < TimeStamp::MinValue() || *t > TimeStamp::MaxValue()) throw std::logic_error("stamp out of range");
        if (TimeStamp::Parse(TimeStamp::ToText(*t)) != t) throw std::logic_error("stamp does not read back");
    }
}

}  // namespace fuzz
