#include "svc/crypto_entity.h"

#include <cstring>

namespace {
void CopyName(char (&field)[256], const char* name) {
    if (name == nullptr) name = "";
    std::strncpy(field, name, 255);
    field[255] = 0;
}
void CopySerial(CVKLItem& item, CVKLItem* serial) {
    if (serial != nullptr && serial->GetBuffer() != nullptr) item.Init(serial);
}
}  // namespace

CVKLCryptoEntity::CVKLCryptoEntity(const CVKLCryptoEntity& other) : CVKLBase(other) {
    Init(other.m_szEncIssuer, const_cast<CVKLItem*>(&other.m_EncSerial), other.m_szSigIssuer,
         const_cast<CVKLItem*>(&other.m_SigSerial), other.m_szAltSigIssuer,
         const_cast<CVKLItem*>(&other.m_AltSigSerial));
}

CVKLCryptoEntity& CVKLCryptoEntity::operator=(const CVKLCryptoEntity& other) {
    if (this != &other) {
        Init(other.m_szEncIssuer, const_cast<CVKLItem*>(&other.m_EncSerial), other.m_szSigIssuer,
             const_cast<CVKLItem*>(&other.m_SigSerial), other.m_szAltSigIssuer,
             const_cast<CVKLItem*>(&other.m_AltSigSerial));
    }
    return *this;
}

CVKLCryptoEntity::~CVKLCryptoEntity() { DeleteChain(); }

void CVKLCryptoEntity::DeleteChain() {
    if (m_pEncChain == nullptr) return;
    while (!m_pEncChain->IsEmpty()) {
        delete static_cast<CVKLBase*>(m_pEncChain->GetItem(0));
        m_pEncChain->DeleteItem(0);
    }
    delete m_pEncChain;
    m_pEncChain = nullptr;
}

EVKLErrorCode CVKLCryptoEntity::Init(const char* encIssuerName, CVKLItem* encSerialNumber,
                                     const char* sigIssuerName, CVKLItem* sigSerialNumber,
                                     const char* altSigIssuerName,
                                     CVKLItem* altSigSerialNumber) {
    SetEncIssuerName(encIssuerName);
    SetEncSerialNumber(encSerialNumber);
    SetSigIssuerName(sigIssuerName);
    SetSigSerialNumber(sigSerialNumber);
    SetAltSigIssuerName(altSigIssuerName);
    SetAltSigSerialNumber(altSigSerialNumber);
    return eVKL_OK;
}

EVKLErrorCode CVKLCryptoEntity::SetEncIssuerName(const char* name) {
    CopyName(m_szEncIssuer, name);
    return eVKL_OK;
}
EVKLErrorCode CVKLCryptoEntity::SetSigIssuerName(const char* name) {
    CopyName(m_szSigIssuer, name);
    return eVKL_OK;
}
EVKLErrorCode CVKLCryptoEntity::SetAltSigIssuerName(const char* name) {
    CopyName(m_szAltSigIssuer, name);
    return eVKL_OK;
}
EVKLErrorCode CVKLCryptoEntity::SetEncSerialNumber(CVKLItem* serial) {
    CopySerial(m_EncSerial, serial);
    return eVKL_OK;
}
EVKLErrorCode CVKLCryptoEntity::SetSigSerialNumber(CVKLItem* serial) {
    CopySerial(m_SigSerial, serial);
    return eVKL_OK;
}
EVKLErrorCode CVKLCryptoEntity::SetAltSigSerialNumber(CVKLItem* serial) {
    CopySerial(m_AltSigSerial, serial);
    return eVKL_OK;
}

EVKLErrorCode CVKLCryptoEntity::SetOEncCertChain(CVKLOList* chain) {
    if (chain != m_pEncChain) DeleteChain();
    m_pEncChain = chain;
    return eVKL_OK;
}
