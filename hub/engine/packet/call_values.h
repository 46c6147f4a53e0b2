#pragma once
// The two blocks of a host connection that scripts and templates address as items: the script
// registers (context 0) and the call values (context 5).
#include <cstdint>

namespace orlen {

// The script registers of a connection, as items of context 0 see them.
struct ScriptRegisters {
    std::int32_t numeric[10];
    std::uint8_t strings[9][32];
};

// The call values of a connection (context 5); kept only in memory.
struct CallValues {
    std::uint8_t callDate[7];  // MMDDYY; its characters 1-4 and 5-6 are items too
    std::uint8_t callTime[7];  // HHMMSS
    std::int16_t packetsMade;
    std::int16_t receiveErrors;
    std::int32_t grossCount;
    double grossAmount;
    std::int32_t netCount;
    double netAmount;
    std::int16_t loopPosition;
    std::int16_t receivedLength;
    std::uint8_t dateText[16];   // "%m/%d/%y"
    std::uint8_t timeText[16];   // "%H:%M:%S"
    std::uint8_t julianDate[6];  // YYDDD
    std::uint8_t zonedSettleAmount[16];
    std::int16_t responseTime;  // tenths of a second
    std::int16_t lastBuiltLength;
};

}  // namespace orlen
