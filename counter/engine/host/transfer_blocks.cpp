#include "host/transfer_blocks.h"

#include <cstddef>
#include <utility>

#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov {

void YmodemBuildBlock(Str& data, std::int32_t& length, std::int32_t& blockNumber,
                      const std::int32_t& crcMode) {
    auto& g = G();
    const std::int32_t n = length;
    if (n <= 1) {
        g.BlockHeaderText.clear();
        return;
    }
    blockNumber = ((blockNumber + 1) % 256 + 256) % 256;
    g.BlockHeaderText.assign(1, kShortBlockStart);

    Str padded = data;
    std::int32_t size = kShortBlockSize;
    if (crcMode != 0) {
        if (n > kShortBlockSize || blockNumber == 1) {
            size = kLongBlockSize;
            g.BlockHeaderText.assign(1, kLongBlockStart);
        }
        if (StrLen(padded) < size)
            padded.append(static_cast<std::size_t>(size - StrLen(padded)), kBlockPadCrc);
        padded.resize(static_cast<std::size_t>(size));
        g.BlockCheckText = StrCrc16(padded);
    } else {
        if (g.PadMode == 0) {
            if (StrLen(padded) < size)
                padded.append(static_cast<std::size_t>(size - StrLen(padded)), ' ');
        } else {
            size = n;
        }
        padded = StrLeft(padded, size);
        unsigned sum = 0;
        for (unsigned char c : padded) sum = (sum + c) & 0xFFu;
        g.BlockCheckText.assign(1, static_cast<char>(sum));
    }

    Str block = g.BlockHeaderText;
    block += static_cast<char>(blockNumber);
    block += static_cast<char>(255 - blockNumber);
    block += padded;
    data = std::move(block);
    length = StrLen(data);
    g.BlockHeaderText.clear();
}

void DelayedStartMinutes(std::int32_t& result) {
    const auto& g = G();
    result = FieldByCode("DEL", g.NoLetter) == g.YesLetter ? -1 : 0;
    if (result == 0) return;
    const std::int32_t hhmm = StrValInt(FieldByCode("TIM", "0"));
    result = hhmm % 100 + hhmm / 100 * 60;
}

}  // namespace zov
