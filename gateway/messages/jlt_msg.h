#pragma once
// The merchant-service message: an IPC header of protocol 5, a four-digit message type and the
// numbered sub-messages that the type's definition in a version table allows. Senders build one
// for a type and set its sub-messages; readers build an empty one and read its type from the
// bytes. Reading malformed input throws CMessageError (the one exception of the family's
// libraries), which every reader catches and logs; setting returns false.
//
// A message owns its sub-messages' data and its log, is used by one thread at a time and is
// never copied.
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jw_ipc_msg_header.h"

class JwLog;

// Accepts (true) or refuses a sub-message's data.
using SubMessageCheck = bool (*)(const char* data, unsigned long length);

struct SubMessageType {
    unsigned unTypeId;
    unsigned long ulMaxLen;
    int nText;  // 1 any bytes, 0 digits and '-' only
    long lMin;  // 0: no minimum
    long lMax;  // 0: no maximum
    SubMessageCheck pfnCheck;
};

struct SubMessageDef {
    unsigned unNumber;  // 0 ends a definition
    unsigned unTypeId;
    int nMandatory;
};

struct Version {
    unsigned unMessageType;  // 0 ends the table
    const SubMessageDef* pstDef;
};

// One slot of a message. Callers read pcData (NUL-terminated, null while never set) and
// ulDataLen (0: the sub-message is not used) directly.
struct SubMessage {
    unsigned unTypeId = 0;
    unsigned long ulMaxLen = 0;
    int nText = 0;
    long lMin = 0;
    long lMax = 0;
    SubMessageCheck pfnCheck = nullptr;
    std::unique_ptr<char[]> pcData;
    unsigned long ulDataLen = 0;
    unsigned unNumber = 0;
    int nMandatory = 0;
};

// The version table that every sender and reader of this message passes.
extern const Version pstVersion1[];

class CMessageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CMessage : public JwIPCMsgHeader {
  public:
    // For sending: a message of `type` with its slots.
    CMessage(unsigned type, const Version* version);
    // For reading: the type comes from what is read.
    explicit CMessage(const Version* version);
    ~CMessage() override;
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    // Null, and log 103, when the type has no sub-message of that number.
    SubMessage* pstGetSubMessage(unsigned number);
    bool bSetSubMessage(unsigned number, const char* data, unsigned long length);
    unsigned unGetNumUsedSubMsgs() const;
    unsigned unGetMaxNumSubMsgs() const { return static_cast<unsigned>(slots_.size()); }
    bool bAreMandatoryFieldsThere();

    unsigned long ulGetAppDataLen() const override;
    unsigned long ulGetTotalCMessageLen() const { return ulGetAppDataLen() + 18; }
    // Writes the message into `buffer`, which holds at least ulGetTotalCMessageLen() bytes.
    void vWrite(char* buffer, unsigned long& length) const;
    // Reads a message from the `length` bytes of a received frame, never past them.
    void vRead(const char* buffer, unsigned long length);
    // The same layout through the header's stream operations.
    void vWrite(std::ostream& out) const override;
    void vRead(std::istream& in) override;

  private:
    bool bInitialise(unsigned type);
    JwLog& Log();
    bool SetSlot(SubMessage& slot, const char* data, unsigned long length);
    void Error(int id, std::vector<std::string> strings);

    std::vector<SubMessage> slots_;  // definition order
    bool initialised_ = false;
    const Version* version_;
    std::unique_ptr<JwLog> log_;  // made at the first record
};
