#include "events/event_table.h"

#include <algorithm>

namespace fwd {

const std::vector<EventMessage>& EventMessages() {
    static const std::vector<EventMessage> messages = {
        {kEventCapacity, "Database reaching capacity, please reduce storage"},
        {kEventNoDbTool, "Could not create dbtool.exe%nTried: %1"},
        {kEventInvalidMerchant,
         "A transaction was received with an invalid merchant/store number.%nMerchant Number: "
         "%1%nStore Number:%2%nSource IP Address: %3"},
        {kEventConnectionGone, "Connection no longer exists to send transaction"},
        {kEventNoClientConnection, "Unable to establish connection with client"},
        {kEventSocketWrite, "Error writing to socket"},
        {kEventSocketRead, "Error reading from socket"},
        {kEventFiveAck, "Five ACK transaction error"},
        {kEventFiveNak, "Five NAK transaction error"},
        {kEventNoScheduler, "Unable to Open CWND for Scheduler"},
        {kEventNoDispatcher, "StartServiceCtrlDispatcher failed"},
        {kEventStatusFailed, "SetServiceStatus failed"},
        {kEventNoStopEvent, "Create Event Failed"},
        {kEventLoginFailed, "Unable To Login to Database.%nReason: %1"},
        {kEventStoreStatement, "Unable to store failed SQL statement.%nReason: %1"},
        {kEventRestoreStatements, "Unable to restore failed SQL statements.%nReason: %1"},
        {kEventSerialOpen, "Unable to open %1 for serial communications"},
        {kEventBatchFailed, "Batch management transaction failed. Batch state: %1"},
        {kEventSqlExecute, "Database SQL Execute error.  Please see tessaro.log"},
        {kEventDatabaseSize, "Unable to read database size parameter"},
        {kEventNoWinsock, "Failure to startup WinSock subsystem"},
        {kEventNoServerSocket, "Failure to create server socket%nPort: %1%nReason: %2"},
        {kEventMerchantMapping, "Syntax error in merchant mapping for POSPort"},
        {kEventDatabaseLost, "Tessaro lost connection to Database"},
        {kEventReloadStatements, "Tessaro failed to reload Failed SQL Stmt file"},
        {kEventPasswordNotStored,
         "The database password cannot be stored: it would not read back as it was given"},
        {kEventSequenceExhausted, "Server sequence numbers are used up; transactions are refused"},
        {kEventSequenceNotStored,
         "The next block of sequence numbers cannot be stored in the configuration; "
         "transactions are refused until it can"},
    };
    return messages;
}

std::string FormatEventText(std::uint32_t id, const std::vector<std::string>& strings) {
    const auto& messages = EventMessages();
    auto it = std::find_if(messages.begin(), messages.end(),
                           [id](const EventMessage& m) { return m.id == id; });
    if (it == messages.end()) return {};
    std::string out;
    const std::string_view text = it->text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                const std::size_t n = static_cast<std::size_t>(next - '1');
                if (n < strings.size()) out += strings[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace fwd
