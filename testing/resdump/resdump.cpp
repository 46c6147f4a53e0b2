// resdump: a dialog template of a library's resource module, read from the file's bytes (the
// library is never loaded), a line per control:
//   resdump LIBRARY DIALOG-ID
// The first line gives the id, caption, size and font; each control line its id, kind, text and
// its group start, disabled and default marks. Exit 1 when the library has no such template.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/resource_module.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: resdump LIBRARY DIALOG-ID\n", stderr);
        return 2;
    }
    std::string error;
    const auto module = win32::ResourceModule::read_library(argv[1], &error);
    const unsigned id = unsigned(std::strtoul(argv[2], nullptr, 10));
    const win32::DialogTemplate* t = module ? module->dialog(id) : nullptr;
    if (t == nullptr) {
        std::fprintf(stderr, "resdump: no dialog %u in %s%s%s\n", id, argv[1],
                     error.empty() ? "" : ": ", error.c_str());
        return 1;
    }
    std::printf("DIALOG %u \"%s\" %d x %d, \"%s\" %d\n", t->id, t->caption.c_str(), t->cx, t->cy,
                t->font.c_str(), t->pointSize);
    for (const win32::DialogControl& c : t->controls) {
        std::printf("%u %s \"%s\"%s%s%s\n", c.id, win32::dialog_kind_name(c.kind), c.text.c_str(),
                    c.groupStart ? " group" : "", c.disabled ? " disabled" : "",
                    c.isDefault ? " default" : "");
    }
    return 0;
}
