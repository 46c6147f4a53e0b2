// Received bytes as an ISO 8583 message under each of the three profiles (1987 ASCII, VIP,
// BASE24), and as a BASE24 IPC message's body. An unpack may fail but must never read past the
// bytes; what it accepts packs again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "b24_link.h"
#include "jw_iso.h"
#include "jw_log.h"

namespace {

JwLog& Log() {
    static JwLog log("IsoUnpackFuzz", 0, nullptr, 0, 0, JwLog::kEventLog);
    return log;
}

template <typename Format>
const Format& Loaded(const char* name) {
    static Format* format = [&] {
        auto* loaded = new Format(Log());
        const std::string path = std::string(ZOV_ISO_PROFILES) + "/" + name;
        if (loaded->eGetFile(path.c_str()) != GT_SUCCESS) std::abort();
        return loaded;
    }();
    return *format;
}

void Unpack(const JwIsoFmtMsg& format, const unsigned char* bytes, int size) {
    JwIsoMsg message(Log(), &format);
    int failing = -1;
    if (message.nUnpack(bytes, size, &failing) <= 0) return;
    unsigned char packed[8192];
    message.nPack(packed, sizeof packed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    // A buffer of exactly the input's size, so a read past it shows.
    auto exact = std::make_unique<unsigned char[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i) exact[i] = data[i];
    const int length = static_cast<int>(size);
    Unpack(Loaded<JwIsoFmtMsg>("iso1987.ini"), exact.get(), length);
    Unpack(Loaded<JwVipFmtMsg>("vip.ini"), exact.get(), length);
    const Base24FmtMsg& base24 = Loaded<Base24FmtMsg>("base24.ini");
    Unpack(base24, exact.get(), length);

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    B24IPCMsg message(Log(), &base24);
    message.vRead(in);
    std::ostringstream out;
    message.vWrite(out);
    return 0;
}
