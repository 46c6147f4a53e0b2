#pragma once
// The server's event messages: ids, texts and how a report reaches whoever writes the event log
// (and, for some, the database's message table). "%n" in a text is a line break, "%1".."%3" the
// report's insertion strings.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fwd {

inline constexpr int kEventError = 1;
inline constexpr int kEventWarning = 2;
inline constexpr int kEventInformation = 4;

inline constexpr std::uint32_t kEventCapacity = 0xA00003E9;
inline constexpr std::uint32_t kEventNoDbTool = 0xA00003EA;
inline constexpr std::uint32_t kEventInvalidMerchant = 0xA00003EB;
inline constexpr std::uint32_t kEventConnectionGone = 0xA00003EC;
inline constexpr std::uint32_t kEventNoClientConnection = 0xA00003ED;
inline constexpr std::uint32_t kEventSocketWrite = 0xA00003EE;
inline constexpr std::uint32_t kEventSocketRead = 0xA00003EF;
inline constexpr std::uint32_t kEventFiveAck = 0xA00003F0;
inline constexpr std::uint32_t kEventFiveNak = 0xA00003F1;
inline constexpr std::uint32_t kEventNoScheduler = 0xE0001389;
inline constexpr std::uint32_t kEventNoDispatcher = 0xE000138A;
inline constexpr std::uint32_t kEventStatusFailed = 0xE000138B;
inline constexpr std::uint32_t kEventNoStopEvent = 0xE000138C;
inline constexpr std::uint32_t kEventLoginFailed = 0xE000138D;
inline constexpr std::uint32_t kEventStoreStatement = 0xE000138E;
inline constexpr std::uint32_t kEventRestoreStatements = 0xE000138F;
inline constexpr std::uint32_t kEventSerialOpen = 0xE0001390;
inline constexpr std::uint32_t kEventBatchFailed = 0xE0001391;
inline constexpr std::uint32_t kEventSqlExecute = 0xE0001392;
inline constexpr std::uint32_t kEventDatabaseSize = 0xE0001393;
inline constexpr std::uint32_t kEventNoWinsock = 0xE0001394;
inline constexpr std::uint32_t kEventNoServerSocket = 0xE0001395;
inline constexpr std::uint32_t kEventMerchantMapping = 0xE0001396;
inline constexpr std::uint32_t kEventDatabaseLost = 0xE0001397;
inline constexpr std::uint32_t kEventReloadStatements = 0xE0001398;
// This server's own additions.
inline constexpr std::uint32_t kEventPasswordNotStored = 0xE0001399;
inline constexpr std::uint32_t kEventSequenceExhausted = 0xE000139A;
inline constexpr std::uint32_t kEventSequenceNotStored = 0xE000139B;

struct EventMessage {
    std::uint32_t id;
    std::string_view text;
};
// Every message, ordered by id.
const std::vector<EventMessage>& EventMessages();
// The text with its insertion strings in place and "%n" as a line break; empty for an unknown id.
std::string FormatEventText(std::uint32_t id, const std::vector<std::string>& strings);

// One report: its id, type (error, warning or information), the place in the server that
// reports it (for the message table) and its insertion strings.
struct EventReport {
    std::uint32_t id = 0;
    int type = kEventError;
    std::string location;
    std::vector<std::string> strings;
};
using EventSink = std::function<void(const EventReport&)>;

}  // namespace fwd
