#pragma once
// The root class, result codes, protocol messages and the trace sink of the class libraries.
// Operations return an EVKLErrorCode, never throw, and write one line naming the class, the
// method and the failure to the trace object they are given when its error bit (1) is on.
#include <cstdint>
#include <cstdio>

#include "util/heap.h"

enum EVKLErrorCode : std::int32_t {
    eVKL_OK = 0,
    eVKL_CheckFailed = 1,
    eVKL_NotFound = 4,
    eVKL_NoMemory = 5,
    eVKL_EncodeFailed = 6,
    eVKL_DecodeFailed = 7,
    eVKL_CopyFailed = 10,
    eVKL_NotImplemented = 101,
    eVKL_AlgorithmNotSupported = 102,
    eVKL_NotInitialized = 103,
    eVKL_InvalidArgument = 105,
    eVKL_RootNotInStore = 203,
    eVKL_ChainNotFound = 204,
    eVKL_AlreadyPresent = 205,
    eVKL_ChainValidity = 206,
    eVKL_ChainNames = 207,
    eVKL_Revoked = 208,
    eVKL_NotTrusted = 209,
    eVKL_PairInvalid = 210,
    eVKL_CertVersion = 212,
    eVKL_CertPublicKeyValidity = 213,
    eVKL_CertKeyUsage = 214,
    eVKL_CertPrivateKeyValidity = 215,
    eVKL_CertBasicConstraints = 216,
    eVKL_CertType = 217,
    eVKL_NoEntropy = 301,
    eVKL_ReusedEntropyQuality = 302,
    eVKL_EntropyFIPS = 303,
    eVKL_ReuseFailed = 304,
    eVKL_KeyGenFailed = 322,
    eVKL_EncryptFailed = 323,
    eVKL_DecryptFailed = 324,
    eVKL_SignFailed = 325,
    eVKL_VerifyFailed = 326,
    eVKL_HashFailed = 327,
    eVKL_PBEEncryptFailed = 328,
    eVKL_PBEDecryptFailed = 329,
    eVKL_HMACFailed = 1016,
    eVKL_AddSignerFailed = 1019,
    eVKL_VerifySignedDataFailed = 1020,
    eVKL_EnvelopFailed = 1021,
    eVKL_DeEnvelopFailed = 1022,
    eVKL_EXFailed = 1023,
    eVKL_DeEXFailed = 1024,
    eVKL_EXHFailed = 1025,
    eVKL_DeEXHFailed = 1026,
    eVKL_EncXFailed = 1027,
    eVKL_DeEncXFailed = 1028,
    eVKL_LinkFailed = 1029,
    eVKL_DeLinkFailed = 1030,
    eVKL_EncryptedDataVersion = 1031,
};

// Kept for the application; the libraries only store it.
enum EVKLMode : std::int32_t { eVKLModeDefault = 0 };

// The protocol a traced message belongs to; the libraries only pass it on.
enum EProtocolName : std::int32_t { eProtocolNone = 0, eProtocolSET = 1 };

class CVKLBase {
public:
    virtual EVKLErrorCode Validate() { return eVKL_OK; }
    virtual ~CVKLBase() = default;

    void SetMode(EVKLMode mode) { m_eMode = mode; }
    EVKLMode GetMode() const { return m_eMode; }
    int IsInitialized() const { return m_nInitialized; }
    EVKLErrorCode SetInitialized(int initialized) {
        m_nInitialized = initialized;
        return eVKL_OK;
    }

protected:
    CVKLBase() = default;
    CVKLBase(const CVKLBase&) = default;
    CVKLBase& operator=(const CVKLBase&) = default;

private:
    EVKLMode m_eMode = eVKLModeDefault;
    int m_nInitialized = 1;
};

// A protocol message.
class CVKLMessage : public CVKLBase {
public:
    enum EVKLMessage : std::int32_t { eVKLMessageNone = 0, eVKLMessageError = 1 };

    CVKLMessage() = default;
    // Keeps at most the first 20 characters.
    void SetMessageVersion(const char* text);
    const char* GetMessageVersion() const { return m_szVersion; }
    void SetMessageType(EVKLMessage type) { m_eType = type; }
    EVKLMessage GetMessageType() const { return m_eType; }
    // The message's bytes; the base has none.
    virtual EVKLErrorCode GetPacket(unsigned char** bytes, unsigned size, unsigned* length);

    VKL_CLASS_ALLOCATION

protected:
    ~CVKLMessage() override = default;

private:
    EVKLMessage m_eType = eVKLMessageNone;
    char m_szVersion[21] = {};
};

// The application's trace sink. It may be called from any thread that runs an operation.
class CVKLTrace : public CVKLBase {
public:
    enum : unsigned { eTraceErrors = 1, eTraceCaller = 2, eTraceASN1 = 4 };
    using TracePrint = int (*)(FILE*, const char*, ...);

    CVKLTrace() = default;

    // Stores the mask when it has any of the bits 1, 2 and 4; else 102 and the old mask stays.
    EVKLErrorCode SetTraceType(unsigned mask);
    unsigned GetTraceType() const { return m_uType; }
    unsigned IsTraceType(unsigned mask) const { return m_uType & mask; }
    EVKLErrorCode SetErrorCode(EVKLErrorCode code) {
        m_eErrorCode = code;
        return eVKL_OK;
    }
    EVKLErrorCode GetErrorCode() const { return m_eErrorCode; }

    virtual FILE* GetTraceFile() = 0;
    virtual TracePrint GetTracePrint() = 0;
    virtual EVKLErrorCode TraceData(unsigned char* data, unsigned length) = 0;
    virtual EVKLErrorCode TraceText(char* text) = 0;
    virtual EVKLErrorCode TraceMessage(unsigned char* data, unsigned length,
                                       EProtocolName protocol, CVKLMessage::EVKLMessage type) = 0;

private:
    unsigned m_uType = 0;
    EVKLErrorCode m_eErrorCode = eVKL_OK;
};

// Writes an error line when the trace is given and its error bit is on.
void VKLTraceError(CVKLTrace* trace, const char* text);
// The same with a printf-style text.
void VKLTraceErrorf(CVKLTrace* trace, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
