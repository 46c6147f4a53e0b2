// A profile file as the ISO 8583 format loaders read it: the character translation, the class
// lists, the parts and their fields, under the plain, VIP and BASE24 format objects, and the
// profile reader's string and integer reads. A loader may refuse the file but must never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "b24_link.h"
#include "jw_iso.h"
#include "jw_log.h"
#include "jw_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/zov-fuzz-iso-profile-" + std::to_string(::getpid());
    static JwLog log("IsoProfileFuzz", 0, nullptr, 0, 0, JwLog::kEventLog);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    {
        JwProfile profile(path.c_str());
        char buffer[64];
        for (const char* section : {"CharSet", "Header", "Data", "Mapping", "Default"})
            for (const char* key : {"Count", "Attr", "Internal", "External", "1", "BitMap"}) {
                profile.nGetString(section, key, "", buffer, sizeof buffer);
                profile.nGetInt(section, key, -1);
            }
    }
    {
        JwIsoFmtMsg plain(log);
        if (plain.eGetFile(path.c_str()) == GT_SUCCESS) {
            // A loaded layout packs and unpacks an empty message without fault.
            JwIsoMsg message(log, &plain);
            unsigned char packed[4096];
            const int length = message.nPack(packed, sizeof packed);
            if (length > 0) JwIsoMsg(log, &plain).nUnpack(packed, length);
        }
    }
    {
        JwVipFmtMsg vip(log);
        vip.eGetFile(path.c_str());
    }
    {
        Base24FmtMsg base24(log);
        base24.eGetFile(path.c_str());
    }
    std::remove(path.c_str());
    return 0;
}
