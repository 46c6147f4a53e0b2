// A received payload as the older merchant-service message reads it from a stream: it may refuse
// the bytes but must never read past them or trust a count or length beyond them, and what it
// accepts writes back to a message that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "jlt_msg_older.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    jlt_older::CMessage message;
    try {
        message.vRead(in);
    } catch (const jlt_older::CMessageReadError&) {
        if (message.nGetNumSubMsgs() != 0) std::abort();
        return 0;
    }
    std::ostringstream out;
    message.vWrite(out);
    jlt_older::CMessage reread;
    std::istringstream back(out.str());
    reread.vRead(back);
    std::ostringstream again;
    reread.vWrite(again);
    if (again.str() != out.str()) std::abort();
    return 0;
}
