// Writes the sample network plug-in: orlen-plugin-builder FILE
#include <cstdio>

#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orlen-plugin-builder FILE\n");
        return 2;
    }
    orlen::builder::PluginFile file;
    file.AddBytes(orlen::builder::SamplePlugin());
    if (!file.Write(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
