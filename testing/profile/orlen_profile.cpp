// Sets and reads the hub line's profile ("Orlenta", under ZOV_REGISTRY_ROOT) from a shell:
//   orlen-profile SECTION ENTRY VALUE [SECTION ENTRY VALUE]...   a value of digits is a number
//   orlen-profile get SECTION ENTRY
// --hub first works on the hub program's profile ("Orlenta*Hub") instead of the client's.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "registry/profile.h"

namespace {

bool IsNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-' && text.size() > 1))
            return false;
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orlen-profile [--hub] SECTION ENTRY VALUE [SECTION ENTRY VALUE]...\n"
                 "       orlen-profile [--hub] get SECTION ENTRY\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool hub = argc > 1 && std::string(argv[1]) == "--hub";
    if (hub) {
        --argc;
        ++argv;
    }
    registry::Profile profile("Orlenta", hub ? "Orlenta*Hub" : "Orlenta");
    if (argc == 4 && std::string(argv[1]) == "get") {
        std::printf("%s\n", profile.get_string(argv[2], argv[3]).c_str());
        return 0;
    }
    if (argc < 4 || (argc - 1) % 3 != 0) return Usage();
    for (int i = 1; i + 2 < argc; i += 3) {
        const std::string value = argv[i + 2];
        const bool written = IsNumber(value)
                                 ? profile.write_int(argv[i], argv[i + 1], std::atoi(value.c_str()))
                                 : profile.write_string(argv[i], argv[i + 1], value);
        if (!written) {
            std::fprintf(stderr, "orlen-profile: cannot write %s %s\n", argv[i], argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
