#pragma once
// Printf-style formatting of a resource text with typed arguments, as a program formats its
// message strings: %s takes a text, %d/%i/%u a number, with the flags "-0", a width and, for
// %s, a precision; "%%" is one percent sign. A conversion without a matching argument, or of
// the wrong kind, stays as written, so a text from a data file cannot reach past its arguments.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace win32 {

struct FormatArg {
    FormatArg(std::string_view t) : text(t), is_number(false) {}
    FormatArg(const char* t) : text(t), is_number(false) {}
    FormatArg(const std::string& t) : text(t), is_number(false) {}
    FormatArg(long long n) : number(n), is_number(true) {}
    FormatArg(int n) : number(n), is_number(true) {}
    std::string text;
    long long number = 0;
    bool is_number;
};

std::string format_text(std::string_view picture, std::initializer_list<FormatArg> args);

}  // namespace win32
