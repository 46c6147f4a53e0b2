// Tessaro: the store-and-forward authorization server.
#include "tessaro/tessaro_parts.h"

int main(int argc, char** argv) {
    fwd::TessaroParts parts;
    fwd::TessaroServer server(parts);
    return server.Main(argc, argv);
}
