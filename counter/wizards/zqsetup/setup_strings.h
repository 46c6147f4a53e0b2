#pragma once
// The setup program's texts by number.
#include <string>
#include <vector>

namespace zqsetup {

// The text of string id, empty for an unknown id.
std::string SetupString(unsigned id);
// A string list: the entries of string id between "|".
std::vector<std::string> SetupStringList(unsigned id);
// The text with %1 (and %2) replaced.
std::string FormatString(unsigned id, const std::string& first, const std::string& second = {});

}  // namespace zqsetup
