#pragma once
// The earlier build of the merchant-service message: the same stream (protocol 5, header, count,
// then number, length and bytes per sub-message) as a plain list of numbered byte strings whose
// count per message type is fixed here. No checks of lengths, numbers or mandatory parts and no
// log of its own. Nothing links it; it builds beside the current library.
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "jw_ipc_msg_header.h"

namespace jlt_older {

struct SubMessage {
    char* pcData = nullptr;  // in a message: an owned copy with a NUL after the bytes
    int nNumber = 0;
    int nDataLen = 0;
};

// A stream that ends early or holds no digits where a number belongs.
class CMessageReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CMessage : public JwIPCMsgHeader {
  public:
    CMessage();
    // Copies the first nGetNumSubMsgsForMsg(type) elements.
    CMessage(const SubMessage* subs, int type);
    CMessage(const SubMessage* subs, int type, int count);
    ~CMessage() override;
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    const SubMessage* pastGetSub() const { return subs_.get(); }
    int nGetNumSubMsgs() const { return count_; }
    void SetLenTotalStream(unsigned long length) { total_ = length; }
    unsigned long GetTotalStreamLen() const { return total_; }
    // 0, with a report, for a type the library does not know.
    static int nGetNumSubMsgsForMsg(int type);

    void vWrite(std::ostream& out) const override;
    // Throws CMessageReadError, keeping no sub-messages, when the stream is short or malformed.
    void vRead(std::istream& in) override;

  private:
    void vCopy(const SubMessage* subs, int count);
    void vDeleteSubMsgs();

    std::unique_ptr<SubMessage[]> subs_;
    int count_ = 0;
    unsigned long total_ = 0;
};

}  // namespace jlt_older
