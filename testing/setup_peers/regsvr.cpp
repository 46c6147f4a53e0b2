// zov-regsvr LIBRARY...: each library's "DllRegisterServer"; exit 1 at the first failure.
#include <cstdio>

#include "com/registration.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const com::SelfRegistration r = com::RegisterServerDll(argv[i]);
        if (!r.Succeeded()) {
            std::fprintf(stderr, "zov-regsvr: %s: %s (0x%08x)\n", argv[i], r.error.c_str(),
                         unsigned(r.result));
            return 1;
        }
    }
    return 0;
}
