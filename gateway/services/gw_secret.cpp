// gwsecret KEY NAME: keeps one line of standard input as the protected value NAME under the
// HKEY_LOCAL_MACHINE key KEY, the way the gateway services read their secrets (SPayPin and
// AcqPin under AcqServ's Special key, an acquirer's Secret, connect strings). On a terminal the
// line is not echoed. Exit 0 when written, 1 otherwise.
#include <cstdio>

#include "protect/protect.h"
#include "registry/registry.h"
#include "setkit/pin_input.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s KEY NAME (the value on standard input)\n", argv[0]);
        return 1;
    }
    setkit::PinText value;
    if (!setkit::ReadPinLine(value, "Value: ")) return 1;
    const auto sealed = protect::SealText(value.text);
    value.Wipe();
    if (!sealed || !registry::write_string(registry::Hive::LocalMachine, argv[1], argv[2], *sealed)) {
        std::fprintf(stderr, "The value could not be kept.\n");
        return 1;
    }
    return 0;
}
