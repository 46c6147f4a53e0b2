#pragma once
// The skeleton of a layered protocol engine: layers stacked on one another, requests that travel
// down and up the stack synchronously, and state objects whose handlers do each layer's work.
// The application derives the real layers and states; every base handler answers 101. Layers,
// states and requests are the application's: the framework never deletes what it is given.
#include "frame/crypto_library.h"

class CVKLProtocol;
class CVKLPmtProt;
class CVKLState;
class CVKLCertDataStore;
class CVKLKeyDataStore;
class CVKLTRDataStore;
class CVKLCRLDataStore;
class CVKLBCIDataStore;

class CVKLRequest : public CVKLBase {
public:
    enum ERequest : std::int32_t { eNone = 0, eOpen = 20, eClose = 21, eSend = 23, eReceive = 24 };
    using Callback = int (*)(CVKLRequest*);

    ~CVKLRequest() override = default;

    virtual EVKLErrorCode ApplyRequest(CVKLProtocol* protocol, CVKLState* state) = 0;
    virtual EVKLErrorCode ApplyResponse(CVKLProtocol* protocol, CVKLState* state) = 0;

    void SetRequestType(ERequest type) { m_eType = type; }
    ERequest GetRequestType() const { return m_eType; }

    // The trace is not owned and must outlive the request.
    EVKLErrorCode SetTrace(CVKLTrace* trace);
    CVKLTrace* GetTrace() const { return m_pTrace; }
    int CanTrace() const { return m_pTrace != nullptr ? 1 : 0; }
    FILE* GetTraceFile() const { return m_pTrace != nullptr ? m_pTrace->GetTraceFile() : nullptr; }
    // Each writes only when a trace is set and has one of the given bits; else 0.
    EVKLErrorCode Trace(unsigned type, char* text);
    EVKLErrorCode Trace(unsigned type, unsigned char* data, unsigned length);
    EVKLErrorCode Trace(unsigned type, unsigned char* data, unsigned length,
                        EProtocolName protocol, CVKLMessage::EVKLMessage messageType);

    EVKLErrorCode SetCertDataStore(CVKLCertDataStore* store);
    EVKLErrorCode SetKeyDataStore(CVKLKeyDataStore* store);
    EVKLErrorCode SetTRDataStore(CVKLTRDataStore* store);
    EVKLErrorCode SetCRLDataStore(CVKLCRLDataStore* store);
    EVKLErrorCode SetBCIDataStore(CVKLBCIDataStore* store);
    CVKLCertDataStore* GetCertDataStore() const { return m_pCertStore; }
    CVKLKeyDataStore* GetKeyDataStore() const { return m_pKeyStore; }
    CVKLTRDataStore* GetTRDataStore() const { return m_pTRStore; }
    CVKLCRLDataStore* GetCRLDataStore() const { return m_pCRLStore; }
    CVKLBCIDataStore* GetBCIDataStore() const { return m_pBCIStore; }

    void SetContext(void* context) { m_pContext = context; }
    void* GetContext() const { return m_pContext; }
    void SetCallback(Callback callback) { m_pCallback = callback; }
    Callback GetCallback() const { return m_pCallback; }

    // Takes the other request's trace, stores, context and callback; a null trace or store of
    // the other keeps this request's own.
    EVKLErrorCode TransferContexts(CVKLRequest* other);

    VKL_CLASS_ALLOCATION

protected:
    explicit CVKLRequest(ERequest type = eNone) : m_eType(type) {}

private:
    ERequest m_eType;
    CVKLTrace* m_pTrace = nullptr;
    void* m_pContext = nullptr;
    Callback m_pCallback = nullptr;
    CVKLCertDataStore* m_pCertStore = nullptr;
    CVKLKeyDataStore* m_pKeyStore = nullptr;
    CVKLTRDataStore* m_pTRStore = nullptr;
    CVKLCRLDataStore* m_pCRLStore = nullptr;
    CVKLBCIDataStore* m_pBCIStore = nullptr;
};

// A SET payment or certificate request; the application's classes dispatch to the payment
// states' handlers.
class CVKLFinRequest : public CVKLRequest {
protected:
    CVKLFinRequest() = default;
};

class CVKLNetRequest : public CVKLRequest {
protected:
    using CVKLRequest::CVKLRequest;
};

class CVKLOpenRequest : public CVKLNetRequest {
public:
    CVKLOpenRequest() : CVKLNetRequest(eOpen) {}
    EVKLErrorCode ApplyRequest(CVKLProtocol* protocol, CVKLState* state) override;
    EVKLErrorCode ApplyResponse(CVKLProtocol* protocol, CVKLState* state) override;
};

class CVKLCloseRequest : public CVKLNetRequest {
public:
    CVKLCloseRequest() : CVKLNetRequest(eClose) {}
    EVKLErrorCode ApplyRequest(CVKLProtocol* protocol, CVKLState* state) override;
    EVKLErrorCode ApplyResponse(CVKLProtocol* protocol, CVKLState* state) override;
};

class CVKLSendRequest : public CVKLNetRequest {
public:
    CVKLSendRequest() : CVKLNetRequest(eSend) {}
    CVKLSendRequest(unsigned char* bytes, unsigned length);
    EVKLErrorCode ApplyRequest(CVKLProtocol* protocol, CVKLState* state) override;
    EVKLErrorCode ApplyResponse(CVKLProtocol* protocol, CVKLState* state) override;

    unsigned char* GetRequestPayload() const { return m_Request.GetBuffer(); }
    unsigned GetRequestPayloadLength() const { return m_Request.GetLength(); }
    void SetRequestPayload(unsigned char* bytes, unsigned length) { m_Request.Init(bytes, length); }
    unsigned char* GetResponsePayload() const { return m_Response.GetBuffer(); }
    unsigned GetResponsePayloadLength() const { return m_Response.GetLength(); }
    void SetResponsePayload(unsigned char* bytes, unsigned length) {
        m_Response.Init(bytes, length);
    }

private:
    CVKLItem m_Request;
    CVKLItem m_Response;
};

class CVKLReceiveRequest : public CVKLNetRequest {
public:
    CVKLReceiveRequest() : CVKLNetRequest(eReceive) {}
    CVKLReceiveRequest(unsigned char* bytes, unsigned length);
    EVKLErrorCode ApplyRequest(CVKLProtocol* protocol, CVKLState* state) override;
    EVKLErrorCode ApplyResponse(CVKLProtocol* protocol, CVKLState* state) override;

    unsigned char* GetRequestPayload() const { return m_Request.GetBuffer(); }
    unsigned GetRequestPayloadLength() const { return m_Request.GetLength(); }
    void SetRequestPayload(unsigned char* bytes, unsigned length) { m_Request.Init(bytes, length); }
    unsigned char* GetResponsePayload() const { return m_Response.GetBuffer(); }
    unsigned GetResponsePayloadLength() const { return m_Response.GetLength(); }
    void SetResponsePayload(unsigned char* bytes, unsigned length) {
        m_Response.Init(bytes, length);
    }
    EVKLErrorCode SetResponsePayloadType(CVKLMessage::EVKLMessage type) {
        m_eResponseType = type;
        return eVKL_OK;
    }
    CVKLMessage::EVKLMessage GetResponsePayloadType() const { return m_eResponseType; }
    int IsErrorResponse() const { return m_eResponseType == CVKLMessage::eVKLMessageError; }

private:
    CVKLItem m_Request;
    CVKLItem m_Response;
    CVKLMessage::EVKLMessage m_eResponseType = CVKLMessage::eVKLMessageNone;
};

// One layer of the stack; its current state handles what it accepts.
class CVKLProtocol : public CVKLBase {
public:
    // Hands the request to this layer's current state.
    virtual EVKLErrorCode AcceptFromUpper(CVKLRequest* request);
    virtual EVKLErrorCode AcceptFromLower(CVKLRequest* request);
    virtual void SetCurrentState(CVKLState* state) { m_pState = state; }
    // Passes the request to the neighbour and, when it succeeds, lets this layer's state
    // handle the response; a neighbour's failure comes back unchanged.
    virtual EVKLErrorCode SendToUpper(CVKLRequest* request);
    virtual EVKLErrorCode SendToLower(CVKLNetRequest* request);
    virtual EVKLErrorCode Destroy() { return eVKL_NotImplemented; }
    virtual void SetUpper(CVKLProtocol* upper) { m_pUpper = upper; }
    virtual CVKLProtocol* GetUpper() { return m_pUpper; }
    virtual void SetLower(CVKLProtocol* lower) { m_pLower = lower; }
    virtual CVKLProtocol* GetLower() { return m_pLower; }

    CVKLState* GetCurrentState() const { return m_pState; }

protected:
    CVKLProtocol() = default;

private:
    EVKLErrorCode Accept(CVKLRequest* request);

    CVKLState* m_pState = nullptr;
    CVKLProtocol* m_pUpper = nullptr;
    CVKLProtocol* m_pLower = nullptr;
};

class CVKLPmtProt : public CVKLProtocol {
protected:
    CVKLPmtProt() = default;
};
class CVKLMidProt : public CVKLProtocol {
protected:
    CVKLMidProt() = default;
};
class CVKLCxnProt : public CVKLProtocol {
protected:
    CVKLCxnProt() = default;
};

class CVKLState : public CVKLBase {
public:
    CVKLState() = default;
    virtual EVKLErrorCode OpenRequest(CVKLOpenRequest*, CVKLProtocol*) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode OpenResponse(CVKLOpenRequest*, CVKLProtocol*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode CloseRequest(CVKLCloseRequest*, CVKLProtocol*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode CloseResponse(CVKLCloseRequest*, CVKLProtocol*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode SendRequest(CVKLSendRequest*, CVKLProtocol*) { return eVKL_NotImplemented; }
    virtual EVKLErrorCode SendResponse(CVKLSendRequest*, CVKLProtocol*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode ReceiveRequest(CVKLReceiveRequest*, CVKLProtocol*) {
        return eVKL_NotImplemented;
    }
    virtual EVKLErrorCode ReceiveResponse(CVKLReceiveRequest*, CVKLProtocol*) {
        return eVKL_NotImplemented;
    }
};

// A payment-protocol state: a Request and a Response handler per SET exchange.
class CVKLPPState : public CVKLState {
public:
#define VKL_PP_HANDLERS(name)                                                   \
    virtual EVKLErrorCode name##Request(CVKLFinRequest*, CVKLPmtProt*) {        \
        return eVKL_NotImplemented;                                             \
    }                                                                           \
    virtual EVKLErrorCode name##Response(CVKLFinRequest*, CVKLPmtProt*) {       \
        return eVKL_NotImplemented;                                             \
    }
    VKL_PP_HANDLERS(CCAuthOnly)
    VKL_PP_HANDLERS(CCAuthReversal)
    VKL_PP_HANDLERS(CCBatchAdmin)
    VKL_PP_HANDLERS(CCCapture)
    VKL_PP_HANDLERS(CCCaptureReversal)
    VKL_PP_HANDLERS(CCCredit)
    VKL_PP_HANDLERS(CCCreditReversal)
    VKL_PP_HANDLERS(CCPGwyCert)
    VKL_PP_HANDLERS(CCPInit)
    VKL_PP_HANDLERS(CCPInq)
    VKL_PP_HANDLERS(CCP)
    VKL_PP_HANDLERS(CCSale)
    VKL_PP_HANDLERS(CSRBCIDownload)
    VKL_PP_HANDLERS(CSRCardCInit)
    VKL_PP_HANDLERS(CSRCertInq)
    VKL_PP_HANDLERS(CSRCert)
    VKL_PP_HANDLERS(CSRMeAqCInit)
    VKL_PP_HANDLERS(CSRRegForm)
#undef VKL_PP_HANDLERS

protected:
    CVKLPPState() = default;
};
