#pragma once
#include <string>

namespace station {

// Cleans a directory path typed or stored by a user, in place: blanks at both ends go; "/" and
// "\" count alike; a leading pair of separators (a network share) stays, as does one leading
// separator (an absolute path); every other run of separators becomes its first one; one
// separator at the end goes. Blanks inside the path stay. The pair alone becomes empty.
void NormalizeDirectoryPath(std::string& path);

// The path with a separator at its end: the kind it already uses ("\" when it holds one and no
// "/"), "/" otherwise. An empty path stays empty.
std::string WithTrailingSeparator(const std::string& path);

// Blanks (and tabs) removed at both ends.
std::string Trimmed(const std::string& text);

}  // namespace station
