#pragma once
// The worker of one accepted connection: one merchant-service message in one frame, dispatched
// by its type to the machine that answers it on the same connection.
#include <memory>
#include <string>

#include "jlt_msg.h"
#include "jw_log.h"
#include "jw_talking_socket.h"
#include "odbc/database.h"
#include "odbc/recordset.h"
#include "setkit/setkit.h"
#include "win32/events.h"

namespace jlt {

class COrderJLTSet;

inline constexpr const char* kServiceKey = "SOFTWARE\\Vostrane\\JLT\\Service\\CurrentVersion";

// Set once before the first worker starts, then only read.
struct WorkerSettings {
    std::string connect;           // SQLOpenString
    int read_timeout_seconds = 0;  // SocketReadTimeout
    int exit_timeout_seconds = 0;  // ThreadExitTimeout
    setkit::Toolkit* toolkit = nullptr;
    win32::Event* stop = nullptr;  // ends waits for a peer early when set
};

// One entry of the worker pool; its database and log outlive the threads it runs.
struct CSocketThreadSlot {
    int index = 0;
    std::string name;  // the index as text, in every record of its thread
    int socket = -1;
    std::string peer_address;
    std::string peer_port;
    std::unique_ptr<win32::Thread> thread;
    gwodbc::CDatabase database;
    std::unique_ptr<JwLog> log;
    setkit::ToolkitAppContext app_context;
    win32::Event start_event{false, false};
    int in_use = 0;
};

// The thread routine: the handler's result, or 1 when the thread ends before dispatch.
unsigned nSocketThread(CSocketThreadSlot& slot, const WorkerSettings& settings);

// Gives the slot its log on its first thread; false when it had one.
bool bMakeSlotLog(CSocketThreadSlot& slot);

// The handlers, for the worker and its tests.
int nProcessCardholderMessage(setkit::Pool* pool, CMessage& message, JwTalkingSocket& connection,
                              CSocketThreadSlot& slot, gwodbc::CDatabase& database,
                              setkit::ToolkitAppContext& context, setkit::Toolkit* toolkit);
int nProcessCaptureRequest(CMessage& message, JwTalkingSocket& connection, CSocketThreadSlot& slot,
                           setkit::Toolkit* toolkit);
// The order of the id (and of the LID-M when given) in status 1 or 3, opened in `order`; FALSE
// after logging 663 or 664, or 523 for a database failure.
bool bFindOrderForCapture(COrderJLTSet& order, const std::string& order_id,
                          const gwodbc::CByteArray& lid_m, JwLog& log,
                          const std::string& slot_name);
bool bIsBatchOpen(CSocketThreadSlot& slot, const std::string& merchant_id, int currency,
                  const std::string& batch_number);
void vSendTechnicalError(JwTalkingSocket& connection);

}  // namespace jlt
