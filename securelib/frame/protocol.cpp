#include "frame/protocol.h"

EVKLErrorCode CVKLRequest::SetTrace(CVKLTrace* trace) {
    if (trace == nullptr) return eVKL_InvalidArgument;
    m_pTrace = trace;
    return eVKL_OK;
}

EVKLErrorCode CVKLRequest::Trace(unsigned type, char* text) {
    if (m_pTrace == nullptr || m_pTrace->IsTraceType(type) == 0) return eVKL_OK;
    return m_pTrace->TraceText(text);
}

EVKLErrorCode CVKLRequest::Trace(unsigned type, unsigned char* data, unsigned length) {
    if (m_pTrace == nullptr || m_pTrace->IsTraceType(type) == 0) return eVKL_OK;
    return m_pTrace->TraceData(data, length);
}

EVKLErrorCode CVKLRequest::Trace(unsigned type, unsigned char* data, unsigned length,
                                 EProtocolName protocol, CVKLMessage::EVKLMessage messageType) {
    if (m_pTrace == nullptr || m_pTrace->IsTraceType(type) == 0) return eVKL_OK;
    return m_pTrace->TraceMessage(data, length, protocol, messageType);
}

namespace {

template <typename Store>
EVKLErrorCode SetStore(Store*& field, Store* store) {
    if (store == nullptr) return eVKL_InvalidArgument;
    field = store;
    return eVKL_OK;
}

template <typename Value>
void TakeUnlessNull(Value*& field, Value* other) {
    if (other != nullptr) field = other;
}

}  // namespace

EVKLErrorCode CVKLRequest::SetCertDataStore(CVKLCertDataStore* store) {
    return SetStore(m_pCertStore, store);
}
EVKLErrorCode CVKLRequest::SetKeyDataStore(CVKLKeyDataStore* store) {
    return SetStore(m_pKeyStore, store);
}
EVKLErrorCode CVKLRequest::SetTRDataStore(CVKLTRDataStore* store) {
    return SetStore(m_pTRStore, store);
}
EVKLErrorCode CVKLRequest::SetCRLDataStore(CVKLCRLDataStore* store) {
    return SetStore(m_pCRLStore, store);
}
EVKLErrorCode CVKLRequest::SetBCIDataStore(CVKLBCIDataStore* store) {
    return SetStore(m_pBCIStore, store);
}

EVKLErrorCode CVKLRequest::TransferContexts(CVKLRequest* other) {
    if (other == nullptr) return eVKL_InvalidArgument;
    TakeUnlessNull(m_pTrace, other->m_pTrace);
    TakeUnlessNull(m_pCertStore, other->m_pCertStore);
    TakeUnlessNull(m_pKeyStore, other->m_pKeyStore);
    TakeUnlessNull(m_pTRStore, other->m_pTRStore);
    TakeUnlessNull(m_pCRLStore, other->m_pCRLStore);
    TakeUnlessNull(m_pBCIStore, other->m_pBCIStore);
    m_pContext = other->m_pContext;
    m_pCallback = other->m_pCallback;
    return eVKL_OK;
}

// A layer without a state has no handler to run: the base handlers' answer.
#define VKL_APPLY(Class, Handler)                                                   \
    EVKLErrorCode Class::ApplyRequest(CVKLProtocol* protocol, CVKLState* state) {   \
        return state == nullptr ? eVKL_NotImplemented                               \
                                : state->Handler##Request(this, protocol);          \
    }                                                                               \
    EVKLErrorCode Class::ApplyResponse(CVKLProtocol* protocol, CVKLState* state) {  \
        return state == nullptr ? eVKL_NotImplemented                               \
                                : state->Handler##Response(this, protocol);         \
    }
VKL_APPLY(CVKLOpenRequest, Open)
VKL_APPLY(CVKLCloseRequest, Close)
VKL_APPLY(CVKLSendRequest, Send)
VKL_APPLY(CVKLReceiveRequest, Receive)
#undef VKL_APPLY

CVKLSendRequest::CVKLSendRequest(unsigned char* bytes, unsigned length) : CVKLNetRequest(eSend) {
    m_Request.Init(bytes, length);
}

CVKLReceiveRequest::CVKLReceiveRequest(unsigned char* bytes, unsigned length)
    : CVKLNetRequest(eReceive) {
    m_Request.Init(bytes, length);
}

EVKLErrorCode CVKLProtocol::Accept(CVKLRequest* request) {
    if (request == nullptr || request->Validate() != eVKL_OK) return eVKL_InvalidArgument;
    return request->ApplyRequest(this, m_pState);
}

EVKLErrorCode CVKLProtocol::AcceptFromUpper(CVKLRequest* request) { return Accept(request); }
EVKLErrorCode CVKLProtocol::AcceptFromLower(CVKLRequest* request) { return Accept(request); }

EVKLErrorCode CVKLProtocol::SendToLower(CVKLNetRequest* request) {
    if (m_pLower == nullptr || request == nullptr) return eVKL_InvalidArgument;
    const EVKLErrorCode result = m_pLower->AcceptFromUpper(request);
    if (result != eVKL_OK) return result;
    return request->ApplyResponse(this, m_pState);
}

EVKLErrorCode CVKLProtocol::SendToUpper(CVKLRequest* request) {
    if (m_pUpper == nullptr || request == nullptr) return eVKL_InvalidArgument;
    const EVKLErrorCode result = m_pUpper->AcceptFromLower(request);
    if (result != eVKL_OK) return result;
    return request->ApplyResponse(this, m_pState);
}
