#pragma once
// The payment-service message: one SET message between the front-end service and the payment
// service, after the IPC header. The body is an empty variable raw field, the SET length in
// eight digits and the SET bytes, which may hold any byte.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "jw_ipc_msg_header.h"

class JwLog;

class AcqServIPCMsg : public JwIPCMsgHeader {
  public:
    // The longest raw field a reader takes in; a longer one is skipped.
    static constexpr int kMaxRawField = 15000;

    AcqServIPCMsg(JwLog* log, const std::uint8_t* set_message, unsigned length);
    // After a reader has read and recognised the header.
    AcqServIPCMsg(const JwIPCMsgHeader& header, JwLog* log, const std::uint8_t* set_message,
                  unsigned length);

    bool bSetSETMsg(const std::uint8_t* bytes, unsigned length);
    const std::uint8_t* pbyGetSETMsgText() const {
        return reinterpret_cast<const std::uint8_t*>(set_.data());
    }
    unsigned unGetSETMsgLen() const { return static_cast<unsigned>(set_.size()); }
    const std::string& SetMessage() const { return set_; }

    void vWrite(std::ostream& out) const override;
    // What follows the header. A SET length past the bytes left gives an empty message.
    void vRead(std::istream& in) override;

    // The header and body written to one buffer.
    std::string Text() const;

  private:
    JwLog* log_;
    std::string set_;
};

// What a reader of one frame's payload finds: its header, and the SET message when the header
// is the payment-service message's (protocol 7, type 0).
struct AcqServPayload {
    enum Result { kMessage, kWrongProtocol, kWrongType } result = kMessage;
    int protocol = 0;
    unsigned type = 0;
    std::string set;
};
AcqServPayload ReadAcqServPayload(const std::string& payload, JwLog* log);
