#pragma once
// The base of the merchant service's transaction machines: the request, the reply that goes
// back to the web component, a ready error reply, the gateway connection and the per-request
// kit context; and the context through which the kit's callouts hand results to the machines.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "jlt_msg.h"
#include "jw_fsm.h"
#include "jw_talking_socket.h"
#include "odbc/database.h"
#include "setkit/setkit.h"

class JwLog;

namespace jlt {

// The batch a capture machine captures into, for the capture-response callout.
struct CaptureBatch {
    std::string batch_number;
    std::string merchant_id;
};

// One per request, zeroed by the worker; the kit's callouts write into it.
struct CalloutContext {
    gwodbc::CDatabase* database = nullptr;
    JwLog* log = nullptr;
    std::uint8_t* outgoing = nullptr;  // owned copy of the SET message to send
    std::uint32_t outgoing_length = 0;
    const char* slot_name = "";
    setkit::SetId capture_rrpid;  // the RRPID of the CapReq sent
    std::int32_t captured_amount = 0;
    const char* auth_flag = nullptr;  // "0" approved, "1" not approved
    char approval_code[7] = "      ";
    std::int32_t work = 0;
    struct {
        std::int32_t present = 0;
        std::int32_t length = 0;
        const char* text = nullptr;
    } set_merchant_id;
    std::int32_t result_flag = 0;
    const CaptureBatch* capture_fsm = nullptr;  // the running capture machine's batch
};

// The text of the error reply, with its NUL byte.
inline constexpr char kTechnicalError[] = "Technical Error processing request";
inline constexpr unsigned long kTechnicalErrorLength = sizeof kTechnicalError;  // 35

// A type-46 message carrying kTechnicalError.
std::unique_ptr<CMessage> MakeTechnicalError();

class CMerchantFsm : public JwFsmB {
  public:
    CMerchantFsm(const StateInfo* table, int initial_state, CMessage* request,
                 JwTalkingSocket* cardholder, JwLog* log, gwodbc::CDatabase* database,
                 setkit::ToolkitAppContext* context, setkit::Toolkit* toolkit);
    ~CMerchantFsm() override;

    // 0 sent, 2 not (none chosen or the write failed).
    int eSendToCardholder();
    // Connects the gateway socket and writes the request; 0 or 2.
    int eSendToGateway(CMessage* request);
    // One frame from the gateway parsed into a new message (the caller's); 0 or 2.
    int eReadFromGateway(std::unique_ptr<CMessage>& answer);
    // One try of the gateway request, logged with `sent` (information) or `not_sent` (error) and
    // the slot name; the machine's event for each outcome. With `tries_left` a failed try uses
    // one up, and none left is `events.none_left`.
    struct GatewaySendEvents {
        int sent, not_sent, none_left;
    };
    int nTrySendToGateway(CMessage* request, std::int32_t* tries_left, int sent, int not_sent,
                          GatewaySendEvents events);
    // The gateway's answer, logged with `read` (information) or `not_read` (error).
    bool bReadGatewayAnswer(std::unique_ptr<CMessage>& answer, int read, int not_read);
    // Frees the callout context's outgoing copy.
    void vFreeOutgoingMessage();
    // The wrapper of a SET message decoded with a pool of its own. False after logging 530
    // (error) when no pool can be had, or `not_decoded` with `severity` and the status.
    bool bDecodeWrapper(std::span<const std::uint8_t> message, setkit::WrapperHeader& header,
                        int not_decoded, int severity);
    // Sub-message 1 of a message: the SET message it carries.
    static std::span<const std::uint8_t> SetMessageOf(CMessage* message);

    // Makes `reply` the message eSendToCardholder writes (owned).
    void SetReply(std::unique_ptr<CMessage> reply);
    void UseErrorReply();
    CMessage* Reply() const { return reply_; }
    CMessage* ErrorReply() const { return error_reply_.get(); }

    const char* SlotName() const;
    CalloutContext* Callouts() const;

    // Shared table routines.
    static int nToolkitErrorAction(JwFsmB* fsm);
    static int nAlwaysTakeNext(JwFsmB*) { return kTakeNext; }

    std::string m_text[4];
    CMessage* request_;
    JwTalkingSocket* cardholder_;
    JwTalkingSocket gateway_;
    gwodbc::CDatabase* database_;
    JwLog* log_;
    setkit::ToolkitAppContext* context_;
    setkit::Toolkit* toolkit_;
    std::int32_t toolkit_result_ = 0;

  private:
    void FreeReply();
    CMessage* reply_ = nullptr;
    std::unique_ptr<CMessage> error_reply_;
};

// GWay_Send_Retries: the gateway sends a request may take; 2, after log 534, when missing.
std::int32_t ReadGatewaySendRetries(JwLog* log);

// TRUE when connected to the gateway service that the registry names.
bool bConnectToGateway(JwTalkingSocket& gateway, JwLog* log, const char* slot_name);

}  // namespace jlt
