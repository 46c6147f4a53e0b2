#pragma once
// Upload blocks of the host file transfer and the settlement, and the delayed start of a
// settlement. Appending the current record to a named file is AppendRecordToFile
// (program/record_line.h).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Block sizes and start bytes of the upload layout.
inline constexpr std::int32_t kShortBlockSize = 128, kLongBlockSize = 1024;
inline constexpr char kShortBlockStart = '\x01', kLongBlockStart = '\x02';
inline constexpr char kBlockPadCrc = '\x1a';  // end-of-file character, pads CRC-mode blocks

// Frames one block: start byte, block number, 255 minus it, the data padded to the block size.
// In: data and its length (at most 1024), the previous block number (-1 before the first block),
// crcMode nonzero for CRC-16 blocks. CRC mode sends 128-byte blocks, except for more than 128
// bytes of data or block number 1, which go as 1024-byte blocks; the pad is code 26. Checksum
// mode (crcMode 0) pads with blanks to 128 bytes, or with PadMode set sends the data unpadded.
// Out: data the block, length its byte count, blockNumber the number used (modulo 256), and
// BlockCheckText the check the caller sends after the block: the two CRC bytes (high first) or
// the one-byte sum of the data. A length of 0 or 1 builds nothing and changes nothing.
void YmodemBuildBlock(Str& data, std::int32_t& length, std::int32_t& blockNumber,
                      const std::int32_t& crcMode);

// Minutes after midnight at which a settlement is to start: 0 when request field "DEL" does not
// hold YesLetter, else the clock time hhmm of field "TIM" (0 when empty or not a number).
void DelayedStartMinutes(std::int32_t& result);

}  // namespace zov
