// The block file transfer's sender on fuzzed answers from the receiver. Input: a flags byte (bit
// 0 a header block, bit 1 a send length of 4096, so that a "C" start picks 1024-byte blocks), a
// 16-bit little-endian data length (at most 4096), then the receiver's answers, read a few at a
// time; silence after them runs into the time-outs on the manual clock.
#include <cstdint>
#include <string>

#include "base/engine_state.h"
#include "host.h"
#include "line/connection.h"
#include "win32/clock.h"

namespace {

class ReceiverLine : public orlen::CConnection {
  public:
    std::string answers;
    std::size_t at = 0;

    void Idle() override { win32::clock::advance_ms(20); }
    int Read(std::uint8_t* buffer, std::int32_t& count, std::int32_t,
             const orlen::KeepWaiting&) override {
        std::int32_t n = 0;
        while (n < count && n < 3 && at < answers.size())
            buffer[n++] = static_cast<std::uint8_t>(answers[at++]);
        count = n;
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t flags = data[0];
    std::size_t length = static_cast<std::size_t>(data[1] | (data[2] << 8));
    if (length > 4096) length = 4096;
    win32::clock::use_manual({2026, 12, 29, 10, 30, 0, 2});
    orlen::ResetEngineState();
    orlen::E().engineMode = 1;
    {
        ReceiverLine line;
        line.answers.assign(reinterpret_cast<const char*>(data + 3), size - 3);
        line.SetSendLength((flags & 2) != 0 ? 4096 : 300);
        const std::uint8_t empty[1] = {0};
        orlen::ShowProgressWindow(nullptr, empty, 1);
        const std::string header = std::string("REPORT.DAT") + '\0' + "300";
        const bool started =
            (flags & 1) != 0
                ? line.BeginTransfer(reinterpret_cast<const std::uint8_t*>(header.data()),
                                     static_cast<std::int32_t>(header.size()))
                : line.BeginTransfer(nullptr, 0);
        if (started) {
            std::string file(length, '\0');
            for (std::size_t i = 0; i < length; ++i) file[i] = static_cast<char>(i * 13);
            // In pieces of 100, as a script's steps hand it over.
            bool sent = true;
            for (std::size_t i = 0; sent && i < length; i += 100) {
                const std::size_t n = length - i < 100 ? length - i : 100;
                sent = line.TransferData(reinterpret_cast<const std::uint8_t*>(file.data() + i),
                                         static_cast<std::int32_t>(n));
            }
            if (sent) line.TransferData(nullptr, 0);
        }
        orlen::CloseProgressWindow();
    }
    orlen::ResetEngineState();
    win32::clock::use_real();
    return 0;
}
