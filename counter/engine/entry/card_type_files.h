#pragma once
// The data file that belongs to a card-type position under the processor of the transaction in
// progress. Processor "H" keeps one file per month and walks the months of the date range held in
// the first two elements of FieldBackupCopy.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgNameSuffixV = 513, kMsgNameSuffixM = 522, kMsgNameSuffixR = 538,
                              kMsgNameSuffixF = 543, kMsgNameSuffixI = 544;

// Sets CardTypeFileName for position (1 to 11); a single blank means no file. For processor "H"
// month is the walk's counter: 0 starts a walk (the range keys, the month limit and the shifted
// backup copy are set up), each later call steps one month (hundreds: last year digit, last two
// digits: month); after the month past the limit it comes back 0 with the blank name and the
// backup copy restored.
void CardTypeDataFileName(std::int32_t& position, std::int32_t& month);

}  // namespace zov
