#pragma once
// The MIME framing of SET traffic over TCP and HTTP: the header and encoded body of an outgoing
// "set-payment" or "set-transport" message, one message read from a socket, and a received
// message parsed back into its fields and body. Every coder state lives in the object, so
// objects are used on many threads at once; one object serves one thread at a time.
#include <string>

class JwTalkingSocket;

extern const char* const CONTROL_FIELD;
extern const char* const CLASS_FIELD;
extern const char* const DELAY_FIELD;
extern const char* const MSGTAG_FIELD;
extern const char* const SET_PAYMENT_CONTENT_TYPE;
extern const char* const SET_PAYMENT_INITIATION_CONTENT_TYPE;
extern const char* const SET_TRANSPORT_CONTENT_TYPE;
extern const char* const MIME_BINARY_ENCODING;
extern const char* const MIME_7BIT_ENCODING;
extern const char* const MIME_8BIT_ENCODING;
extern const char* const MIME_BASE64_ENCODING;
extern const char* const MIME_Q_P_ENCODING;
extern const char* const CONTROL_CLOSE_TYPE;
extern const char* const CONTROL_CLOSE_REPLY_TYPE;
extern const char* const CONTROL_STATUS_TYPE;
extern const char* const CONTROL_ECHO_TYPE;
extern const char* const CONTROL_ECHO_REPLY_TYPE;
extern const char* const CLASS_FAILED_TYPE;
extern const char* const CLASS_RETRY_TYPE;
extern const char* const CLASS_INFO_TYPE;
extern const char* const CLASS_CLOSING_TYPE;
// Null-terminated.
extern const char* const CONTENT_TYPE_ARRAY[];
extern const char* const CONTROL_ARRAY[];

class CMimeFramerObj {
  public:
    enum Encoding { kNone = -1, k7Bit = 0, kQuotedPrintable = 1, kBase64 = 2, kBinary = 3 };
    enum Mode { kMime = 0, kHttpRequest = 1, kHttpResponse = 2 };
    // The most a received message may hold, header and body.
    static constexpr unsigned long kMaxMessage = 99999;

    CMimeFramerObj() = default;
    CMimeFramerObj(const char* bytes, unsigned long length);
    CMimeFramerObj(const CMimeFramerObj&) = delete;
    CMimeFramerObj& operator=(const CMimeFramerObj&) = delete;

    void vResetDataMembers();
    bool bSetSETPaymentFields(const char* body, unsigned long length, const char* encoding,
                              const char* msg_tag);
    bool bSetSETPaymentInitiationFields(const char* body, unsigned long length,
                                        const char* encoding, const char* msg_tag);
    bool bSetSETPaymentHTTPReqFields(const char* body, unsigned long length, const char* url,
                                     const char* encoding, const char* msg_tag);
    bool bSetSETPaymentHTTPRespFields(const char* body, unsigned long length, int code,
                                      const char* description, const char* encoding,
                                      const char* msg_tag);
    // Null msg-tag, class or delay: none.
    bool bSetSETTransportFields(const char* text, const char* control, const char* encoding,
                                const char* msg_tag = nullptr, const char* class_text = nullptr,
                                const char* delay = nullptr);
    bool bSetControlType(const char* control);
    bool bSetContentType(const char* type);
    bool bSetContentTransferEncoding(const char* text);
    bool bSetMessageBody(const char* bytes, unsigned long length);
    bool bSetMIMEMessage(const char* bytes, unsigned long length);
    bool bSetMsgTag(const char* text);
    void vSetContentLength(const char* text);
    void vSetContentLength(unsigned long length);
    void vSetURL(const char* text);
    void vSetHTTPResponseCode(const char* status);
    bool bGetContentTypeFieldsFromString(const std::string& text);
    void vMakeMIMEHeader();

    bool bMimeEncode();
    bool bMimeDecode();
    // With `carry`, bytes a peer sent past the message are kept there and read first next time,
    // so that messages sent back to back all arrive; without it they are dropped.
    int nReadMimeMsgFromSocket(JwTalkingSocket& socket, int timeout_seconds,
                               std::string* carry = nullptr);
    bool bWriteMimeMsgToSocket(JwTalkingSocket& socket);

    void vSetErrorText(const std::string& text);

    const std::string& RawMessage() const { return raw_; }
    unsigned long ulGetRawLength() const { return static_cast<unsigned long>(raw_.size()); }
    const std::string& Body() const { return body_; }
    const char* psGetMessageBody() const { return body_.c_str(); }
    const char* pszGetContentType() const { return content_type_.c_str(); }
    const char* pszGetMsgTag() const { return msg_tag_.c_str(); }
    const char* pszGetControl() const { return control_.c_str(); }
    const char* pszGetClass() const { return class_.c_str(); }
    const char* pszGetDelay() const { return delay_.c_str(); }
    const char* pszGetContentLength() const { return content_length_text_.c_str(); }
    long nGetContentLength() const { return content_length_; }
    const char* pszGetContentTransferEncoding() const { return encoding_text_.c_str(); }
    int nGetContentTransferEncoding() const { return encoding_; }
    const char* pszGetMIMEHeader() const { return header_.c_str(); }
    const char* pszGetURL() const { return url_.c_str(); }
    const char* pszGetResponseDesc() const { return response_desc_.c_str(); }
    int nGetResponseCode() const { return response_code_; }
    const char* pszGetLastError() const { return last_error_.c_str(); }

    // The coders on their own, for the framing and its benchmarks.
    static std::string Base64Encode(const std::string& bytes);
    static std::string QuotedPrintableEncode(const std::string& bytes);
    static std::string Base64Decode(const std::string& text);
    static std::string QuotedPrintableDecode(const std::string& text);

  private:
    bool bSetPayment(const char* type, const char* body, unsigned long length,
                     const char* encoding, const char* msg_tag);
    bool bCheckCTE(const std::string& text);
    void vMakePaymentMIMEHeader();
    void vMakeTransportMIMEHeader();
    void vInterpretHeaderLine(std::string line);

    std::string raw_;
    std::string content_type_;
    std::string msg_tag_;
    std::string control_;
    std::string class_;
    std::string delay_;
    std::string content_length_text_;
    long content_length_ = 0;
    std::string encoding_text_;
    int encoding_ = kNone;
    std::string url_;
    std::string header_;
    std::string body_;
    std::string response_desc_;
    int response_code_ = -1;
    int mode_ = kMime;
    std::string last_error_;
    int charset_ = 0;  // of the message being decoded
    bool encoding_given_ = false;
};
