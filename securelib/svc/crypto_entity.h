#pragma once
// The identities a SET wrapping encrypts to or signs for: issuer names and serial numbers of
// the encryption, signature and alternate signature certificates, and the encryption chain.
#include "frame/base.h"
#include "util/item.h"

class CVKLCryptoEntity : public CVKLBase {
public:
    CVKLCryptoEntity() = default;
    // The chain is not copied.
    CVKLCryptoEntity(const CVKLCryptoEntity& other);
    CVKLCryptoEntity& operator=(const CVKLCryptoEntity& other);
    // Deletes every certificate of the chain and the chain.
    ~CVKLCryptoEntity();

    EVKLErrorCode Init(const char* encIssuerName, CVKLItem* encSerialNumber,
                       const char* sigIssuerName, CVKLItem* sigSerialNumber,
                       const char* altSigIssuerName, CVKLItem* altSigSerialNumber);
    // Names longer than 255 characters keep their first 255.
    EVKLErrorCode SetEncIssuerName(const char* name);
    EVKLErrorCode SetSigIssuerName(const char* name);
    EVKLErrorCode SetAltSigIssuerName(const char* name);
    const char* GetEncIssuerName() const { return m_szEncIssuer; }
    const char* GetSigIssuerName() const { return m_szSigIssuer; }
    const char* GetAltSigIssuerName() const { return m_szAltSigIssuer; }
    EVKLErrorCode SetEncSerialNumber(CVKLItem* serial);
    EVKLErrorCode SetSigSerialNumber(CVKLItem* serial);
    EVKLErrorCode SetAltSigSerialNumber(CVKLItem* serial);
    CVKLItem* GetEncSerialNumber() { return &m_EncSerial; }
    CVKLItem* GetSigSerialNumber() { return &m_SigSerial; }
    CVKLItem* GetAltSigSerialNumber() { return &m_AltSigSerial; }
    // The entity owns the list of CVKLBase-derived certificates from now on.
    EVKLErrorCode SetOEncCertChain(CVKLOList* chain);
    CVKLOList* GetEncCertChain() const { return m_pEncChain; }

    VKL_CLASS_ALLOCATION

private:
    void DeleteChain();

    char m_szEncIssuer[256] = {};
    CVKLItem m_EncSerial;
    char m_szSigIssuer[256] = {};
    CVKLItem m_SigSerial;
    char m_szAltSigIssuer[256] = {};
    CVKLItem m_AltSigSerial;
    CVKLOList* m_pEncChain = nullptr;
};
