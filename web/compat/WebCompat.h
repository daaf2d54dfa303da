#pragma once
// Included first in every web translation unit: the pieces of C++20 the web toolchain's libc++
// lacks (bit_cast; to_chars and from_chars for floating point), with the same results.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include <fmt/format.h>

// The toolchain predefines `unix`, which is an ordinary name in our code.
#undef unix

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
#endif

namespace web_compat {
// fmt's "{}" is the shortest text that reads back to the same value, as to_chars gives.
template <class T>
to_chars_result ToChars(char* first, char* last, T value) {
    auto r = fmt::format_to_n(first, static_cast<size_t>(last - first), "{}", value);
    if (r.size > static_cast<size_t>(last - first)) return {last, errc::value_too_large};
    return {first + r.size, errc{}};
}

// As from_chars: no leading space or '+', the longest number at the start, "inf" and "nan"
// accepted, a hex prefix read as the "0" before it.
template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+') return {first, errc::invalid_argument};
    std::string text(first, last);
    const char* s = text.c_str();
    const char* digits = s + (s[0] == '-' ? 1 : 0);
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) text.resize(static_cast<size_t>(digits - s) + 1);
    s = text.c_str();
    if (s[0] == '-' && (s[1] == ' ' || s[1] == '+' || s[1] == '-' || s[1] == '\0')) return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    T parsed;
    if constexpr (is_same_v<T, float>) parsed = strtof(s, &end);
    else parsed = strtod(s, &end);
    if (end == s) return {first, errc::invalid_argument};
    const char* at = first + (end - s);
    if (errno == ERANGE) return {at, errc::result_out_of_range};
    value = parsed;
    return {at, errc{}};
}
}  // namespace web_compat

inline to_chars_result to_chars(char* first, char* last, double value) { return web_compat::ToChars(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, float value) { return web_compat::ToChars(first, last, value); }
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return web_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return web_compat::FromChars(first, last, value);
}

}  // namespace std
