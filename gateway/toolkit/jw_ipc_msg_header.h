#pragma once
// The header at the start of every message that travels in an IPC frame, written and read as
// fixed-width decimal text on a stream, with the field operations derived messages write their
// bodies with. Readers take whatever bytes a peer sent: a short stream leaves fields 0.
#include <istream>
#include <ostream>
#include <string>

class JwIPCMsgHeader {
  public:
    enum PROTOCOL_INDICATOR : int {
        kNone = 0,
        kMerchantService = 5,
        kBase24 = 6,
        kPaymentService = 7
    };

    JwIPCMsgHeader() = default;
    JwIPCMsgHeader(PROTOCOL_INDICATOR protocol, int message_type)
        : protocol_(protocol), message_type_(static_cast<unsigned>(message_type)) {}
    // Copies all but the application-message length, which starts at 0.
    JwIPCMsgHeader(const JwIPCMsgHeader& other)
        : protocol_(other.protocol_),
          message_type_(other.message_type_),
          user_data_len_(other.user_data_len_),
          user_data_(other.user_data_) {}
    JwIPCMsgHeader& operator=(const JwIPCMsgHeader&) = delete;
    virtual ~JwIPCMsgHeader() = default;

    void SetProtocol(PROTOCOL_INDICATOR protocol) { protocol_ = protocol; }
    PROTOCOL_INDICATOR GetProtocol() const { return protocol_; }
    void SetMessage(unsigned type) { message_type_ = type; }
    unsigned GetMessageA() const { return message_type_; }
    void SetAppMessageLen(unsigned long length) { app_message_len_ = length; }
    unsigned long GetAppMessageLen() const { return app_message_len_; }
    unsigned GetUserDataLen() const { return user_data_len_; }
    void SetUserData(const std::string& text) {
        user_data_ = text;
        user_data_len_ = static_cast<unsigned>(text.size());
    }
    std::string GetUserData() const { return user_data_; }

    virtual unsigned long ulGetAppDataLen() const { return app_message_len_; }
    virtual long lGetRoutingData() { return 0; }
    virtual void vWrite(std::ostream& out) const;
    virtual void vRead(std::istream& in);

    void vPutIntInStream(std::ostream& out, int value, unsigned width) const;
    int nGetIntFromStream(std::istream& in, unsigned width) const;
    void vPutLongInStream(std::ostream& out, long value, unsigned width) const;
    long lGetLongFromStream(std::istream& in, unsigned width) const;
    void vPutFixedRawDataInStream(std::ostream& out, const char* data, int length) const;
    // Reads exactly `length` bytes (fewer when the stream ends) and a NUL after them: the buffer
    // holds length + 1 bytes.
    void vGetFixedRawDataFromStream(std::istream& in, char* buffer, int length) const;
    void vPutVarRawDataInStream(std::ostream& out, const char* data, int length) const;
    // A 4-digit length and that many bytes; 0, the bytes left unread, when they would not fit.
    int nGetVarRawDataFromStream(std::istream& in, char* buffer, int size) const;
    // At most size - 1 characters up to a line feed (left in the stream), cut at a NUL, trailing
    // white space removed, NUL-terminated.
    void GetAndStrip(std::istream& in, char* buffer, unsigned size) const;

  private:
    PROTOCOL_INDICATOR protocol_ = kNone;
    unsigned message_type_ = 0;
    unsigned user_data_len_ = 0;
    unsigned long app_message_len_ = 0;
    std::string user_data_;
};
