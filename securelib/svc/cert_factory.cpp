#include "svc/cert_factory.h"

#include <strings.h>

#include <cstring>
#include <string>

CVKLCertFactory* CVKLCertFactory::m_pInstance = nullptr;

namespace {

char* NameText(const CVKLX500Name* name) { return static_cast<char*>(*name); }

CVKLItem* Mutable(const CVKLItem* item) { return const_cast<CVKLItem*>(item); }

constexpr unsigned char eKeyUsageDataEncipherment = 0x10;

EVKLErrorCode SignedPart(const CVKLItem* der, CVKLItem* out);

void TraceOp(CVKLTrace* trace, const char* operation, const char* what) {
    std::string line = std::string("CVKLCertFactory::") + operation + " - " + what;
    VKLTraceError(trace, line.c_str());
}

// The store's DER as a new certificate, or null after "<operation> - Error decoding
// certificate".
CVKLSETCertificate* Decode(CVKLItem* der, const char* operation, CVKLTrace* trace) {
    auto* certificate = new CVKLSETCertificate;
    if (certificate->PutDEREncoded(der, trace) != eVKL_OK) {
        TraceOp(trace, operation, "Error decoding certificate");
        delete certificate;
        return nullptr;
    }
    return certificate;
}

template <typename Ask>
CVKLSETCertificate* LookUp(const char* operation, CVKLTrace* trace, Ask ask) {
    CVKLHeap scratch(4000);
    CVKLItem der;
    if (ask(&der, &scratch) != eVKL_OK) {
        TraceOp(trace, operation, "Error finding certificate");
        return nullptr;
    }
    return Decode(&der, operation, trace);
}

void SerialItem(void* decodedSerial, CVKLItem* out) {
    if (decodedSerial == nullptr) return;
    const auto* integer = static_cast<const TVKLOctets*>(decodedSerial);
    static const unsigned char none = 0;
    out->Init(integer->value != nullptr ? integer->value : &none, integer->length);
}

void DeleteAll(CVKLOList* list) {
    for (void* element = list->GetItem(0); element != nullptr; element = list->GetItem(0)) {
        delete static_cast<CVKLSETCertificate*>(element);
        list->DeleteItem(0);
    }
    delete list;
}

}  // namespace

CVKLCertFactory* CVKLCertFactory::Instance() {
    if (m_pInstance == nullptr) m_pInstance = new CVKLCertFactory;
    return m_pInstance;
}

EVKLErrorCode CVKLCertFactory::Destroy() {
    m_pInstance = nullptr;
    delete this;
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::Release(CVKLSETCertificate* certificate) {
    delete certificate;
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::DeleteCertificate(CVKLSETCertificate** certificate) {
    if (certificate != nullptr && *certificate != nullptr) {
        delete *certificate;
        *certificate = nullptr;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::DeleteCertList(CVKLOList** list) {
    if (list == nullptr || *list == nullptr) return eVKL_OK;
    for (unsigned i = 0;; ++i) {
        void* element = (*list)->GetItem(i);
        if (element == nullptr) break;
        delete static_cast<CVKLSETCertificate*>(element);
    }
    delete *list;
    *list = nullptr;
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::InsertCert(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                          CVKLSETCertificate* certificate,
                                          CVKLCryptoLibrary* library, CVKLTrace* trace,
                                          CVKLHeap* heap) {
    if (certStore == nullptr || trStore == nullptr || certificate == nullptr)
        return eVKL_InvalidArgument;
    CVKLItem der;
    EVKLErrorCode rc = certificate->GetDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::InsertCert - CVKLCertificate::GetDEREncoded() Error");
        return rc;
    }
    CVKLItem thumb;
    rc = certificate->GetThumb(library, &thumb, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::InsertCert - CVKLCertificate::GetThumb() Error");
        return rc;
    }
    char* issuer = NameText(certificate->GetIssuerName());
    CVKLItem* serial = Mutable(certificate->GetSerialNumber());
    if (certificate->IsRoot()) {
        if (trStore->IsTrustedRoot(issuer, serial, &thumb, trace) != 0) return eVKL_OK;
        CVKLItem digest;
        rc = certificate->GetDDPublicKey(library, &digest, trace);
        if (rc != eVKL_OK) {
            VKLTraceError(trace,
                          "CVKLCertFactory::InsertCert - Error getting DDPublicKey from certificate");
            return rc;
        }
        CVKLHeap scratch(4000);
        char* announcer = nullptr;
        CVKLItem announcerSerial;
        rc = trStore->FindRootByNextKeyDigest(&digest, &announcer, &announcerSerial, &scratch);
        if (rc != eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::InsertCert - Root certificate not trusted");
            return rc;
        }
        rc = trStore->InsertCertificate(issuer, serial, &thumb, &digest,
                                        Mutable(certificate->GetDDNextPublicKey()), trace);
        if (rc != eVKL_OK && rc != eVKL_AlreadyPresent) {
            VKLTraceError(trace,
                          "CVKLCertFactory::InsertCert - CVKLTRDataStore::InsertCertificate() Error");
            return rc;
        }
    }
    rc = certStore->InsertCertificate(
        issuer, serial, NameText(certificate->GetSubjectName()),
        const_cast<char*>(certificate->GetBrandID(trace, heap)),
        const_cast<char*>(certificate->GetBIN(trace, heap)), certificate->GetKeyUsage(),
        certificate->GetCertificateType(), &thumb, &der);
    if (rc != eVKL_OK && rc != eVKL_AlreadyPresent) {
        VKLTraceError(trace,
                      "CVKLCertFactory::InsertCert - CVKLCertDataStore::InsertCertificate() Error");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::InsertCertChain(CVKLCertDataStore* certStore,
                                               CVKLTRDataStore* trStore,
                                               CVKLOList* certificates,
                                               CVKLCryptoLibrary* library, CVKLTrace* trace,
                                               CVKLHeap* heap) {
    if (certificates == nullptr) return eVKL_OK;
    for (unsigned i = 0;; ++i) {
        auto* certificate = static_cast<CVKLSETCertificate*>(certificates->GetItem(i));
        if (certificate == nullptr) break;
        EVKLErrorCode rc = InsertCert(certStore, trStore, certificate, library, trace, heap);
        if (rc != eVKL_OK && rc != eVKL_AlreadyPresent) {
            VKLTraceError(trace, "CVKLCertFactory::InsertCertChain - "
                                 "CVKLCertDataStore::InsertCertificate() Error");
            return rc;
        }
    }
    return eVKL_OK;
}

CVKLSETCertificate* CVKLCertFactory::FindCertByIssuerNameAndSerialNumber(
    CVKLCertDataStore* store, char* issuerName, CVKLItem* serialNumber, CVKLTrace* trace,
    CVKLHeap*) {
    return LookUp("FindCertByIssuerNameAndSerialNumber", trace,
                  [&](CVKLItem* der, CVKLHeap* scratch) {
                      return store == nullptr ? eVKL_InvalidArgument
                                              : store->FindCertByIssuerNameAndSerialNumber(
                                                    issuerName, serialNumber, der, scratch);
                  });
}

CVKLSETCertificate* CVKLCertFactory::FindCertByIssuerNameAndSerialNumber(
    CVKLCertDataStore* store, void* issuerName, void* serialNumber, CVKLTrace* trace,
    CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (issuerName == nullptr ||
        CVKLX500Name::GetNameString(issuerName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertByIssuerNameAndSerialNumber - "
                             "CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    CVKLItem serial;
    SerialItem(serialNumber, &serial);
    return FindCertByIssuerNameAndSerialNumber(store, text, &serial, trace, heap);
}

CVKLSETCertificate* CVKLCertFactory::FindCertBySubjectNameAndKeyUsage(CVKLCertDataStore* store,
                                                                      char* subjectName,
                                                                      unsigned char keyUsage,
                                                                      CVKLTrace* trace,
                                                                      CVKLHeap*) {
    return LookUp("FindCertBySubjectNameAndKeyUsage", trace,
                  [&](CVKLItem* der, CVKLHeap* scratch) {
                      return store == nullptr ? eVKL_InvalidArgument
                                              : store->FindCertBySubjectNameAndKeyUsage(
                                                    subjectName, keyUsage, der, scratch);
                  });
}

CVKLSETCertificate* CVKLCertFactory::FindCertByBrandIDAndKeyUsageAndCertType(
    CVKLCertDataStore* store, char* brandID, unsigned char keyUsage, unsigned short certType,
    CVKLTrace* trace, CVKLHeap*) {
    return LookUp("FindCertByBrandIDAndKeyUsageAndCertType", trace,
                  [&](CVKLItem* der, CVKLHeap* scratch) {
                      return store == nullptr ? eVKL_InvalidArgument
                                              : store->FindCertByBrandIDAndKeyUsageAndCertType(
                                                    brandID, keyUsage, certType, der, scratch);
                  });
}

CVKLSETCertificate* CVKLCertFactory::FindCertByBrandIDAndBINAndKeyUsageAndCertType(
    CVKLCertDataStore* store, char* brandID, char* bin, unsigned char keyUsage,
    unsigned short certType, CVKLTrace* trace, CVKLHeap*) {
    return LookUp("FindCertByBrandIDAndBINAndKeyUsageAndCertType", trace,
                  [&](CVKLItem* der, CVKLHeap* scratch) {
                      return store == nullptr
                                 ? eVKL_InvalidArgument
                                 : store->FindCertByBrandIDAndBINAndKeyUsageAndCertType(
                                       brandID, bin, keyUsage, certType, der, scratch);
                  });
}

int CVKLCertFactory::WalkStoreChain(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                    char* issuerName, CVKLItem* serialNumber,
                                    CVKLCryptoLibrary* library, CVKLOList* list,
                                    CVKLTrace* trace, CVKLHeap* heap) {
    static const char* const kOp = "FindCertChainByIssuerNameAndSerialNumber";
    std::string issuer = issuerName != nullptr ? issuerName : "";
    CVKLItem serial;
    if (serialNumber != nullptr) serial.Init(serialNumber);
    while (list->GetLength() < kMaxChain) {
        CVKLSETCertificate* certificate = FindCertByIssuerNameAndSerialNumber(
            certStore, issuer.data(), &serial, trace, heap);
        if (certificate == nullptr) break;
        list->AddLast(certificate);
        CVKLItem thumb;
        if (certificate->GetThumb(library, &thumb, trace) != eVKL_OK) {
            TraceOp(trace, kOp, "Error in getting thumb of certificate");
            return 0;
        }
        if (trStore != nullptr &&
            trStore->IsTrustedRoot(NameText(certificate->GetIssuerName()),
                                   Mutable(certificate->GetSerialNumber()), &thumb, trace) != 0)
            return 1;
        if (certificate->IsRoot()) {
            TraceOp(trace, kOp, "Root certificate not trusted");
            return 0;
        }
        issuer = NameText(certificate->GetAuthKeyIDIssuerName());
        serial.Init(certificate->GetAuthKeyIDSerialNumber());
    }
    TraceOp(trace, kOp, "Cannot find certificate in chain Error");
    return 0;
}

CVKLOList* CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* issuerName,
    CVKLItem* serialNumber, CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    auto* list = new CVKLOList;
    if (WalkStoreChain(certStore, trStore, issuerName, serialNumber, library, list, trace,
                       heap) == 0) {
        DeleteAll(list);
        return nullptr;
    }
    return list;
}

CVKLOList* CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, void* issuerName, void* serialNumber,
    CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (issuerName == nullptr ||
        CVKLX500Name::GetNameString(issuerName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber - "
                             "CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    CVKLItem serial;
    SerialItem(serialNumber, &serial);
    return FindCertChainByIssuerNameAndSerialNumber(certStore, trStore, text, &serial, library,
                                                    trace, heap);
}

CVKLOList* CVKLCertFactory::ChainFromFirst(CVKLSETCertificate* first,
                                           CVKLCertDataStore* certStore,
                                           CVKLTRDataStore* trStore, CVKLCryptoLibrary* library,
                                           const char* restError, CVKLTrace* trace,
                                           CVKLHeap* heap) {
    if (first == nullptr) return nullptr;
    auto* list = new CVKLOList;
    list->AddLast(first);
    if (WalkStoreChain(certStore, trStore, NameText(first->GetAuthKeyIDIssuerName()),
                       Mutable(first->GetAuthKeyIDSerialNumber()), library, list, trace,
                       heap) == 0) {
        if (restError != nullptr) VKLTraceError(trace, restError);
        DeleteAll(list);
        return nullptr;
    }
    return list;
}

CVKLOList* CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* subjectName,
    unsigned char keyUsage, CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    CVKLSETCertificate* first =
        FindCertBySubjectNameAndKeyUsage(certStore, subjectName, keyUsage, trace, heap);
    if (first == nullptr) {
        VKLTraceError(trace,
                      "CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage - Error finding certificate");
        return nullptr;
    }
    return ChainFromFirst(first, certStore, trStore, library, nullptr, trace, heap);
}

CVKLOList* CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, void* subjectName,
    unsigned char keyUsage, CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (subjectName == nullptr ||
        CVKLX500Name::GetNameString(subjectName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage - "
                             "CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    return FindCertChainBySubjectNameAndKeyUsage(certStore, trStore, text, keyUsage, library,
                                                 trace, heap);
}

CVKLOList* CVKLCertFactory::FindCertChainByBrandIDAndKeyUsageAndCertType(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* brandID,
    unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
    CVKLTrace* trace, CVKLHeap* heap) {
    return ChainFromFirst(LookUp("FindCertChainByBrandIDAndKeyUsageAndCertType", trace,
                                 [&](CVKLItem* der, CVKLHeap* scratch) {
                                     return certStore == nullptr
                                                ? eVKL_InvalidArgument
                                                : certStore->FindCertByBrandIDAndKeyUsageAndCertType(
                                                      brandID, keyUsage, certType, der, scratch);
                                 }),
                          certStore, trStore, library, nullptr, trace, heap);
}

CVKLOList* CVKLCertFactory::FindCertChainByBrandIDAndKeyUsageAndCertType(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, void* brandName,
    unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
    CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (brandName == nullptr ||
        CVKLX500Name::GetNameString(brandName, text, CVKLX500Name::eModeOrganization, trace,
                                    heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertChainByBrandIDAndKeyUsageAndCertType - "
                             "CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    return FindCertChainByBrandIDAndKeyUsageAndCertType(certStore, trStore, text, keyUsage,
                                                        certType, library, trace, heap);
}

CVKLOList* CVKLCertFactory::FindCertChainByBrandIDAndBINAndKeyUsageAndCertType(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* brandID, char* bin,
    unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
    CVKLTrace* trace, CVKLHeap* heap) {
    return ChainFromFirst(
        LookUp("FindCertChainByBrandIDAndBINAndKeyUsageAndCertType", trace,
               [&](CVKLItem* der, CVKLHeap* scratch) {
                   return certStore == nullptr
                              ? eVKL_InvalidArgument
                              : certStore->FindCertByBrandIDAndBINAndKeyUsageAndCertType(
                                    brandID, bin, keyUsage, certType, der, scratch);
               }),
        certStore, trStore, library,
        "CVKLCertFactory::FindCertChainByBrandIDAndBINAndKeyUsageAndCertType - Error retrieving "
        "rest of certificate chain",
        trace, heap);
}

CVKLOList* CVKLCertFactory::FindCertChainByBrandIDAndCardholderBINAndKeyUsageAndCertType(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, char* brandID, char* bin,
    unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
    CVKLTrace* trace, CVKLHeap* heap) {
    return ChainFromFirst(
        LookUp("FindCertChainByBrandIDAndCardholderBINAndKeyUsageAndCertType", trace,
               [&](CVKLItem* der, CVKLHeap* scratch) {
                   return certStore == nullptr
                              ? eVKL_InvalidArgument
                              : certStore->FindCertByBrandIDAndCardholderBINAndKeyUsageAndCertType(
                                    brandID, bin, keyUsage, certType, der, scratch);
               }),
        certStore, trStore, library,
        "CVKLCertFactory::FindCertChainByBrandIDAndCardholderBINAndKeyUsageAndCertType - Error "
        "retrieving rest of certificate chain",
        trace, heap);
}

EVKLErrorCode
CVKLCertFactory::FindSigIssuerNameAndSerialNumberByEncIssuerNameAndSerialNumberAndCertType(
    CVKLCertDataStore* store, void* issuerName, void* serialNumber, unsigned short,
    char* outIssuerName, CVKLItem* outSerialNumber, CVKLTrace* trace, CVKLHeap* heap) {
    static const char* const kOp =
        "FindSigIssuerNameAndSerialNumberByEncIssuerNameAndSerialNumberAndCertType";
    CVKLSETCertificate* encryption =
        FindCertByIssuerNameAndSerialNumber(store, issuerName, serialNumber, trace, heap);
    if (encryption == nullptr) {
        TraceOp(trace, kOp, "Error finding encryption certificate");
        return eVKL_NotFound;
    }
    CVKLSETCertificate* signature = FindCertBySubjectNameAndKeyUsage(
        store, NameText(encryption->GetSubjectName()),
        CVKLX509Certificate::eKeyUsageDigitalSignature, trace, heap);
    delete encryption;
    if (signature == nullptr) {
        TraceOp(trace, kOp, "Error finding signature certificate");
        return eVKL_NotFound;
    }
    if (outIssuerName != nullptr) {
        std::strncpy(outIssuerName, NameText(signature->GetIssuerName()), 256);
        outIssuerName[256] = 0;
    }
    if (outSerialNumber != nullptr) outSerialNumber->Init(signature->GetSerialNumber());
    delete signature;
    return eVKL_OK;
}

CVKLOList* CVKLCertFactory::ConvertCertsStructureListToObjectList(void* decodedCertificates,
                                                                  CVKLTrace* trace,
                                                                  CVKLHeap* heap) {
    auto* list = new CVKLOList;
    for (auto* node = static_cast<TVKLCertificateList*>(decodedCertificates); node != nullptr;
         node = node->next) {
        if (node->value == nullptr) continue;
        auto* certificate = new CVKLSETCertificate;
        if (certificate->SetStructure(node->value, trace, heap) != eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::ConvertCertsStructureListToObjectList - "
                                 "CVKLCertificate::SetStructure() Error");
            delete certificate;
            DeleteAll(list);
            return nullptr;
        }
        list->AddLast(certificate);
    }
    return list;
}

// ---- decoded certificate lists

CVKLSETCertificate* CVKLCertFactory::FindInList(void* decodedCertificates, char* issuerName,
                                                CVKLItem* serialNumber, CVKLTrace* trace,
                                                CVKLHeap* heap) {
    if (issuerName == nullptr || serialNumber == nullptr) return nullptr;
    for (auto* node = static_cast<TVKLCertificateList*>(decodedCertificates); node != nullptr;
         node = node->next) {
        if (node->value == nullptr) continue;
        const TVKLUnsignedCertificate& tbs = node->value->toBeSigned;
        CVKLItem serial;
        SerialItem(const_cast<TVKLOctets*>(&tbs.serialNumber), &serial);
        char text[CVKLX500Name::kTextSize];
        if (serial.IsEqual(serialNumber) <= 0 ||
            CVKLX500Name::GetNameString(const_cast<TVKLName*>(&tbs.issuer), text, 0, nullptr,
                                        heap) != eVKL_OK ||
            strcasecmp(text, issuerName) != 0)
            continue;
        auto* certificate = new CVKLSETCertificate;
        if (certificate->SetStructure(node->value, trace, heap) == eVKL_OK) return certificate;
        delete certificate;
    }
    return nullptr;
}

CVKLSETCertificate* CVKLCertFactory::FindCertByIssuerNameAndSerialNumber(
    void* decodedCertificates, CVKLCertDataStore*, char* issuerName, CVKLItem* serialNumber,
    CVKLTrace* trace, CVKLHeap* heap) {
    return FindInList(decodedCertificates, issuerName, serialNumber, trace, heap);
}

CVKLSETCertificate* CVKLCertFactory::FindCertByIssuerNameAndSerialNumber(
    void* decodedCertificates, CVKLCertDataStore* store, void* issuerName, void* serialNumber,
    CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (issuerName == nullptr ||
        CVKLX500Name::GetNameString(issuerName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertByIssuerNameAndSerialNumber - "
                             "CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    CVKLItem serial;
    SerialItem(serialNumber, &serial);
    return FindCertByIssuerNameAndSerialNumber(decodedCertificates, store, text, &serial, trace,
                                               heap);
}

CVKLOList* CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber(
    void* decodedCertificates, CVKLCertDataStore* store, char* issuerName,
    CVKLItem* serialNumber, CVKLCryptoLibrary*, CVKLTrace* trace, CVKLHeap* heap) {
    auto* list = new CVKLOList;
    std::string issuer = issuerName != nullptr ? issuerName : "";
    CVKLItem serial;
    if (serialNumber != nullptr) serial.Init(serialNumber);
    while (list->GetLength() < kMaxChain) {
        CVKLSETCertificate* certificate =
            FindInList(decodedCertificates, issuer.data(), &serial, trace, heap);
        if (certificate == nullptr)
            certificate =
                FindCertByIssuerNameAndSerialNumber(store, issuer.data(), &serial, trace, heap);
        if (certificate == nullptr) break;
        list->AddLast(certificate);
        if (certificate->IsRoot()) return list;
        issuer = NameText(certificate->GetAuthKeyIDIssuerName());
        serial.Init(certificate->GetAuthKeyIDSerialNumber());
    }
    VKLTraceError(trace, "CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber - Cannot "
                         "find certificate in chain Error");
    DeleteAll(list);
    return nullptr;
}

CVKLOList* CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber(
    void* decodedCertificates, CVKLCertDataStore* store, void* issuerName, void* serialNumber,
    CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (issuerName == nullptr ||
        CVKLX500Name::GetNameString(issuerName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber - "
                             "CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    CVKLItem serial;
    SerialItem(serialNumber, &serial);
    return FindCertChainByIssuerNameAndSerialNumber(decodedCertificates, store, text, &serial,
                                                    library, trace, heap);
}

CVKLOList* CVKLCertFactory::ListChainFromFirst(CVKLSETCertificate* first,
                                               void* decodedCertificates,
                                               CVKLCertDataStore* store, const char* restError,
                                               CVKLCryptoLibrary* library, CVKLTrace* trace,
                                               CVKLHeap* heap) {
    CVKLOList* rest = FindCertChainByIssuerNameAndSerialNumber(
        decodedCertificates, store, NameText(first->GetAuthKeyIDIssuerName()),
        Mutable(first->GetAuthKeyIDSerialNumber()), library, trace, heap);
    if (rest == nullptr) {
        VKLTraceError(trace, restError);
        delete first;
        return nullptr;
    }
    rest->AddFirst(first);
    return rest;
}

namespace {

// The first certificate of the decoded list that match accepts, as a new object.
template <typename Match>
CVKLSETCertificate* FirstMatching(void* decodedCertificates, CVKLTrace* trace, CVKLHeap* heap,
                                  Match match) {
    for (auto* node = static_cast<TVKLCertificateList*>(decodedCertificates); node != nullptr;
         node = node->next) {
        if (node->value == nullptr) continue;
        auto* certificate = new CVKLSETCertificate;
        if (certificate->SetStructure(node->value, trace, heap) == eVKL_OK && match(*certificate))
            return certificate;
        delete certificate;
    }
    return nullptr;
}

}  // namespace

CVKLOList* CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage(
    void* decodedCertificates, CVKLCertDataStore* store, char* subjectName,
    unsigned char keyUsage, CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    CVKLSETCertificate* first =
        FirstMatching(decodedCertificates, trace, heap, [&](CVKLSETCertificate& c) {
            return subjectName != nullptr &&
                   strcasecmp(NameText(c.GetSubjectName()), subjectName) == 0 &&
                   c.GetKeyUsage() == keyUsage;
        });
    if (first == nullptr) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage - Error "
                             "finding first certificate");
        return nullptr;
    }
    return ListChainFromFirst(
        first, decodedCertificates, store,
        "CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage - Error finding rest of chain",
        library, trace, heap);
}

CVKLOList* CVKLCertFactory::FindCertChainByBrandIDAndKeyUsageAndCertType(
    void* decodedCertificates, CVKLCertDataStore* store, CVKLTRDataStore*, char* brandID,
    unsigned char keyUsage, unsigned short certType, CVKLCryptoLibrary* library,
    CVKLTrace* trace, CVKLHeap* heap) {
    CVKLSETCertificate* first =
        FirstMatching(decodedCertificates, trace, heap, [&](CVKLSETCertificate& c) {
            const char* brand = c.GetBrandID(nullptr, heap);
            return brand != nullptr && brandID != nullptr && strcasecmp(brand, brandID) == 0 &&
                   c.GetKeyUsage() == keyUsage && c.GetCertificateType() == certType;
        });
    if (first == nullptr) {
        VKLTraceError(trace, "CVKLCertFactory::FindCertChainByBrandIDAndKeyUsageAndCertType - "
                             "Error finding first certificate");
        return nullptr;
    }
    return ListChainFromFirst(first, decodedCertificates, store,
                              "CVKLCertFactory::FindCertChainByBrandIDAndKeyUsageAndCertType - "
                              "Error finding rest of chain",
                              library, trace, heap);
}

CVKLOList* CVKLCertFactory::FindEncCertChainBySigIssuerNameAndSerialNumberAndCertType(
    void* decodedCertificates, CVKLCertDataStore* store, void* issuerName, void* serialNumber,
    CVKLCryptoLibrary* library, CVKLTrace* trace, CVKLHeap* heap) {
    CVKLSETCertificate* signature = FindCertByIssuerNameAndSerialNumber(
        decodedCertificates, store, issuerName, serialNumber, trace, heap);
    if (signature == nullptr) {
        VKLTraceError(trace, "CVKLCertFactory::FindEncCertChainBySigIssuerNameAndSerialNumberAndCertType"
                             " - FindCertByIssuerNameAndSerialNumber() error");
        return nullptr;
    }
    std::string subject = NameText(signature->GetSubjectName());
    delete signature;
    return FindCertChainBySubjectNameAndKeyUsage(
        decodedCertificates, store, subject.data(),
        CVKLX509Certificate::eKeyUsageKeyEncipherment | eKeyUsageDataEncipherment, library,
        trace, heap);
}

CVKLSETCertificate* CVKLCertFactory::FindCertByDigest(void* decodedCertificates, void* digest,
                                                      CVKLCryptoLibrary* library,
                                                      CVKLTrace* trace, CVKLHeap* heap) {
    if (digest == nullptr) return nullptr;
    const auto* wanted = static_cast<const TVKLDigest*>(digest);
    CVKLItem want(wanted->value, wanted->length);
    return FirstMatching(decodedCertificates, trace, heap, [&](CVKLSETCertificate& c) {
        CVKLItem thumb;
        return c.GetThumb(library, &thumb, nullptr) == eVKL_OK && thumb.IsEqual(&want) > 0;
    });
}

CVKLSETCertificate* CVKLCertFactory::FindCertByThumb(void* decodedCertificates, void* thumb,
                                                     CVKLCryptoLibrary* library,
                                                     CVKLTrace* trace, CVKLHeap* heap) {
    if (thumb == nullptr) return nullptr;
    return FindCertByDigest(decodedCertificates, &static_cast<TVKLThumb*>(thumb)->digest, library,
                            trace, heap);
}

// ---- thumbs

namespace {

// The store's thumb items as digest nodes at the head of *list; the items are deleted.
void TakeThumbs(CVKLOList* items, TVKLDigests** list, CVKLHeap* heap) {
    for (void* element = items->GetItem(0); element != nullptr; element = items->GetItem(0)) {
        auto* item = static_cast<CVKLItem*>(element);
        if (item->GetLength() <= sizeof(TVKLDigest::value)) {
            auto* node = reinterpret_cast<TVKLDigests*>(heap->MemAlloc(sizeof(TVKLDigests)));
            if (node != nullptr) {
                node->value.length = static_cast<std::uint16_t>(item->GetLength());
                if (item->GetLength() != 0)
                    std::memcpy(node->value.value, item->GetBuffer(), item->GetLength());
                node->next = *list;
                *list = node;
            }
        }
        delete item;
        items->DeleteItem(0);
    }
}

// Thumb items a store left behind on a failure are still the factory's to delete.
void DropThumbs(CVKLOList* items) {
    for (void* element = items->GetItem(0); element != nullptr; element = items->GetItem(0)) {
        delete static_cast<CVKLItem*>(element);
        items->DeleteItem(0);
    }
}

template <typename Ask>
void AddThumbs(TVKLThumbs* thumbs, std::uint8_t bit, TVKLDigests** list, CVKLHeap* heap,
               Ask ask) {
    CVKLOList items;
    if (ask(&items) == eVKL_OK) {
        thumbs->bit_mask |= bit;
        TakeThumbs(&items, list, heap);
    }
    DropThumbs(&items);
}

int SameAlgorithm(const TVKLAlgorithmIdentifier& a, const TVKLAlgorithmIdentifier& b) {
    if (a.algorithm.count != b.algorithm.count) return 0;
    for (unsigned i = 0; i < a.algorithm.count && i < kVKLMaxArcs; ++i) {
        if (a.algorithm.value[i] != b.algorithm.value[i]) return 0;
    }
    return 1;
}

}  // namespace

EVKLErrorCode CVKLCertFactory::GetCEThumbs(void* thumbs, CVKLCertDataStore* certStore,
                                           CVKLCRLDataStore* crlStore,
                                           CVKLBCIDataStore* bciStore, CVKLTrace*,
                                           CVKLHeap* heap) {
    if (thumbs == nullptr || heap == nullptr) return eVKL_InvalidArgument;
    auto* t = static_cast<TVKLThumbs*>(thumbs);
    t->bit_mask = 0;
    if (certStore != nullptr)
        AddThumbs(t, TVKLThumbs::certThumbs_present, &t->certThumbs, heap,
                  [&](CVKLOList* items) { return certStore->GetCertThumbs(items, heap); });
    if (crlStore != nullptr)
        AddThumbs(t, TVKLThumbs::crlThumbs_present, &t->crlThumbs, heap,
                  [&](CVKLOList* items) { return crlStore->GetCRLThumbs(items, heap); });
    if (bciStore != nullptr)
        AddThumbs(t, TVKLThumbs::brandCRLIdentifierThumbs_present, &t->brandCRLIdentifierThumbs,
                  heap, [&](CVKLOList* items) { return bciStore->GetBCIThumbs(items, heap); });
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::GetCEThumbsIncRootByBrandID(void* thumbs, char* brandID,
                                                           CVKLCertDataStore* certStore,
                                                           CVKLCRLDataStore* crlStore,
                                                           CVKLBCIDataStore* bciStore,
                                                           CVKLTrace*, CVKLHeap* heap) {
    if (thumbs == nullptr || heap == nullptr) return eVKL_InvalidArgument;
    auto* t = static_cast<TVKLThumbs*>(thumbs);
    if (certStore != nullptr) {
        AddThumbs(t, TVKLThumbs::certThumbs_present, &t->certThumbs, heap, [&](CVKLOList* items) {
            return certStore->GetCertThumbsByBrandID(brandID, items, heap);
        });
        AddThumbs(t, TVKLThumbs::certThumbs_present, &t->certThumbs, heap, [&](CVKLOList* items) {
            return certStore->GetCertThumbsByCertType(CVKLSETCertificate::eRoot, items, heap);
        });
    }
    if (crlStore != nullptr)
        AddThumbs(t, TVKLThumbs::crlThumbs_present, &t->crlThumbs, heap, [&](CVKLOList* items) {
            return crlStore->GetCRLThumbsByBrandID(brandID, items, heap);
        });
    if (bciStore != nullptr)
        AddThumbs(t, TVKLThumbs::brandCRLIdentifierThumbs_present, &t->brandCRLIdentifierThumbs,
                  heap, [&](CVKLOList* items) {
                      auto* item = new CVKLItem;
                      EVKLErrorCode rc = bciStore->GetBCIThumbByBrandID(brandID, item, heap);
                      items->AddLast(item);
                      return rc;
                  });
    return eVKL_OK;
}

int CVKLCertFactory::ThumbPresentInDigests(CVKLItem* thumb, void* digests) {
    for (auto* node = static_cast<TVKLDigests*>(digests); node != nullptr; node = node->next) {
        if (node->value.length == thumb->GetLength() &&
            (thumb->GetLength() == 0 ||
             std::memcmp(node->value.value, thumb->GetBuffer(), thumb->GetLength()) == 0))
            return 1;
    }
    return 0;
}

EVKLErrorCode CVKLCertFactory::FilterCertsByThumbs(CVKLOList* certificates, void* digests,
                                                   CVKLCryptoLibrary* library, CVKLTrace* trace,
                                                   CVKLHeap*) {
    if (certificates == nullptr) return eVKL_OK;
    unsigned i = 0;
    while (void* element = certificates->GetItem(i)) {
        auto* certificate = static_cast<CVKLSETCertificate*>(element);
        CVKLItem thumb;
        if (certificate->GetThumb(library, &thumb, trace) == eVKL_OK &&
            ThumbPresentInDigests(&thumb, digests)) {
            certificates->DeleteItem(i);
            delete certificate;
        } else {
            ++i;
        }
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::CompareThumbs(void* a, void* b, CVKLTrace* trace) {
    if (a == nullptr || b == nullptr) return eVKL_CheckFailed;
    const auto* x = static_cast<const TVKLThumbs*>(a);
    const auto* y = static_cast<const TVKLThumbs*>(b);
    if (!SameAlgorithm(x->digestAlgorithm, y->digestAlgorithm)) {
        VKLTraceError(trace,
                      "CVKLCertFactory::CompareThumbs - Digest Algorithm OID comparison failed");
        return eVKL_CheckFailed;
    }
    struct Kind {
        std::uint8_t bit;
        TVKLDigests* mine;
        TVKLDigests* theirs;
        const char* name;
    } kinds[] = {
        {TVKLThumbs::certThumbs_present, x->certThumbs, y->certThumbs, "Cert"},
        {TVKLThumbs::crlThumbs_present, x->crlThumbs, y->crlThumbs, "CRL"},
        {TVKLThumbs::brandCRLIdentifierThumbs_present, x->brandCRLIdentifierThumbs,
         y->brandCRLIdentifierThumbs, "BCI"},
    };
    for (const Kind& k : kinds) {
        std::string prefix = std::string("CVKLCertFactory::CompareThumbs - ") + k.name +
                             " Thumbs comparison failed";
        if ((x->bit_mask & k.bit) != (y->bit_mask & k.bit)) {
            VKLTraceError(trace, (prefix + " - bitmask mismatch").c_str());
            return eVKL_CheckFailed;
        }
        if (!(x->bit_mask & k.bit)) continue;
        for (const TVKLDigests* node = k.mine; node != nullptr; node = node->next) {
            CVKLItem thumb(node->value.value, node->value.length);
            if (!ThumbPresentInDigests(&thumb, k.theirs)) {
                VKLTraceError(trace, prefix.c_str());
                return eVKL_CheckFailed;
            }
        }
    }
    return eVKL_OK;
}

// ---- chain validation

EVKLErrorCode CVKLCertFactory::GetTrustHierarchyCertTypes(unsigned short expectedType,
                                                          unsigned short* types) {
    using C = CVKLSETCertificate;
    static const unsigned short kRows[][5] = {
        {C::eCardholder, C::eCCA, C::eGCA, C::eBCA, C::eRoot},
        {C::eMerchant, C::eMCA, C::eGCA, C::eBCA, C::eRoot},
        {C::eGateway, C::ePCA, C::eGCA, C::eBCA, C::eRoot},
        {C::eCCA, C::eGCA, C::eBCA, C::eRoot, 0},
        {C::eMCA, C::eGCA, C::eBCA, C::eRoot, 0},
        {C::ePCA, C::eGCA, C::eBCA, C::eRoot, 0},
        {C::eGCA, C::eBCA, C::eRoot, 0, 0},
        {C::eBCA, C::eRoot, 0, 0, 0},
        {C::eRoot, 0, 0, 0, 0},
    };
    for (int i = 0; i < 5; ++i) types[i] = 0;
    for (const auto& row : kRows) {
        if (expectedType & row[0]) {
            for (int i = 0; i < 5; ++i) types[i] = row[i];
            break;
        }
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::ValidateCertChainPair(CVKLSETCertificate* subject,
                                                     CVKLSETCertificate* issuer,
                                                     CVKLCryptoLibrary* library,
                                                     CVKLEntropySource* source,
                                                     CVKLTrace* trace, CVKLHeap* heap) {
    CVKLKey* key = library == nullptr
                       ? nullptr
                       : library->ImportKey(Mutable(issuer->GetSubjectPublicKeyInfo()), trace, heap);
    if (key == nullptr) {
        VKLTraceError(trace,
                      "CVKLCertFactory::ValidateCertChainPair - Cannot Import Key in Certificate");
        return eVKL_CheckFailed;
    }
    // The signed bytes as they came: the first element inside the certificate's SEQUENCE.
    CVKLItem signedBytes;
    EVKLErrorCode rc = SignedPart(subject->GetDER(), &signedBytes);
    if (rc == eVKL_OK) {
        TVKLSignParms parms{static_cast<std::uint32_t>(issuer->GetModulusSize())};
        rc = library->Verify(eSignAlg_SHA1WithRSAEncryption, &parms, key, source,
                             Mutable(subject->GetSignature()), &signedBytes, trace, heap);
    }
    delete key;
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChainPair - Signature verification failed");
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::CheckTrust(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                          CVKLSETCertificate* last, CVKLSETCertificate* nextRoot,
                                          int* recordNextRoot, CVKLCryptoLibrary* library,
                                          CVKLTrace* trace) {
    CVKLItem thumb;
    EVKLErrorCode rc = last->GetThumb(library, &thumb, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Error retrieving thumb of last certificate");
        return rc;
    }
    if (trStore == nullptr) return eVKL_InvalidArgument;
    if (trStore->IsTrustedRoot(NameText(last->GetIssuerName()), Mutable(last->GetSerialNumber()),
                               &thumb, trace) != 0)
        return eVKL_OK;
    CVKLItem digest;
    rc = last->GetDDPublicKey(library, &digest, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace,
                      "CVKLCertFactory::ValidateCertChain - Error getting DDPublicKey from certificate");
        return rc;
    }
    CVKLHeap scratch(4000);
    char* announcer = nullptr;
    CVKLItem announcerSerial;
    if (trStore->FindRootByNextKeyDigest(&digest, &announcer, &announcerSerial, &scratch) !=
        eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - End of Chain Not Trusted");
        return eVKL_NotTrusted;
    }
    CVKLSETCertificate* old =
        FindCertByIssuerNameAndSerialNumber(certStore, announcer, &announcerSerial, trace, nullptr);
    if (old == nullptr) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Root Certificate not in the "
                             "Certificate Datastore");
        return eVKL_RootNotInStore;
    }
    CVKLItem oldThumb;
    rc = old->GetThumb(library, &oldThumb, trace);
    int trusted = rc == eVKL_OK ? trStore->IsTrustedRoot(NameText(old->GetIssuerName()),
                                                         Mutable(old->GetSerialNumber()),
                                                         &oldThumb, trace)
                                : 0;
    delete old;
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Error retrieving thumb of "
                             "existing root certificate");
        return rc;
    }
    if (trusted == 0) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - End of Chain Not Trusted");
        return eVKL_NotTrusted;
    }
    rc = nextRoot->SetStructure(last->GetStructure(), trace, nullptr);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Error copying nextroot certificate");
        return rc;
    }
    *recordNextRoot = 1;
    return eVKL_OK;
}

namespace {

// The first TLV inside the outer TLV of strict DER; the decoder has already checked both.
unsigned TLVHeader(const unsigned char* p, unsigned n, unsigned* length) {
    if (n < 2) return 0;
    if (p[1] < 0x80) {
        *length = p[1];
        return 2;
    }
    unsigned k = p[1] & 0x7f;
    if (k == 0 || k > 4 || n < 2 + k) return 0;
    unsigned v = 0;
    for (unsigned i = 0; i < k; ++i) v = (v << 8) | p[2 + i];
    *length = v;
    return 2 + k;
}

EVKLErrorCode SignedPart(const CVKLItem* der, CVKLItem* out) {
    const unsigned char* p = der->GetBuffer();
    unsigned n = der->GetLength(), outer = 0, inner = 0;
    unsigned h = p == nullptr ? 0 : TLVHeader(p, n, &outer);
    if (h == 0 || outer > n - h) return eVKL_EncodeFailed;
    unsigned ih = TLVHeader(p + h, outer, &inner);
    if (ih == 0 || inner > outer - ih) return eVKL_EncodeFailed;
    return out->Init(p + h, ih + inner) ? eVKL_OK : eVKL_NoMemory;
}

// Absent times fail: a period that cannot be shown to nest does not.
int Before(const CVKLGeneralizedTime* a, const CVKLGeneralizedTime* b) {
    return a->GetStructure() != nullptr && b->GetStructure() != nullptr && *a < *b;
}
int Present(const CVKLGeneralizedTime* t) { return t->GetStructure() != nullptr; }

// Steps that fail with 206: the authority key identifier and the nesting of the periods.
const char* NestingFault(CVKLSETCertificate* current, CVKLSETCertificate* next) {
    if (!(*current->GetAuthKeyIDIssuerName() == *next->GetIssuerName()))
        return "CVKLCertFactory::ValidateCertChain - certIssuer(AuthKeyID(currentCert)) == "
               "IssuerName(nextCert)";
    if (current->GetAuthKeyIDSerialNumber()->IsEqual(next->GetSerialNumber()) <= 0)
        return "CVKLCertFactory::ValidateCertChain - certSerialNumber(AuthKeyID(currentCert)) "
               "== SerialNumber(nextCert)";
    const auto* pkFrom = current->GetPublicKeyValidityNotBefore();
    const auto* pkTo = current->GetPublicKeyValidityNotAfter();
    const auto* issuerFrom = next->GetPublicKeyValidityNotBefore();
    const auto* issuerTo = next->GetPublicKeyValidityNotAfter();
    if (!Present(pkFrom) || !Present(pkTo) || !Present(issuerFrom) || !Present(issuerTo) ||
        Before(pkFrom, issuerFrom) || Before(issuerTo, pkTo))
        return "CVKLCertFactory::ValidateCertChain - public key validity period of subject "
               "outside the public key of issuer";
    if (current->GetKeyUsage() & CVKLX509Certificate::eKeyUsageDigitalSignature) {
        const auto* privFrom = current->GetPrivateKeyValidityNotBefore();
        const auto* privTo = current->GetPrivateKeyValidityNotAfter();
        if (!Present(privFrom) || !Present(privTo) || Before(privFrom, issuerFrom) ||
            Before(issuerTo, privTo))
            return "CVKLCertFactory::ValidateCertChain - private key validity period of subject "
                   "outside the public key of issuer";
    }
    const auto* issuerPrivFrom = next->GetPrivateKeyValidityNotBefore();
    const auto* issuerPrivTo = next->GetPrivateKeyValidityNotAfter();
    if (!Present(issuerPrivFrom) || !Present(issuerPrivTo) || Before(pkFrom, issuerPrivFrom) ||
        Before(issuerPrivTo, pkFrom))
        return "CVKLCertFactory::ValidateCertChain - public key validity period of subject "
               "outside the private key of issuer";
    return nullptr;
}

}  // namespace

EVKLErrorCode CVKLCertFactory::ValidateCertChain(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, CVKLCRLDataStore* crlStore,
    CVKLBCIDataStore* bciStore, CVKLOList* chain, unsigned short expectedType,
    unsigned char keyUsage, int skipDates, int skipTrustCheck, CVKLCryptoLibrary* library,
    CVKLEntropySource* source, CVKLTrace* trace, CVKLHeap* heap) {
    if (chain == nullptr || chain->GetItem(0) == nullptr) return eVKL_InvalidArgument;
    unsigned short types[5];
    GetTrustHierarchyCertTypes(expectedType, types);
    auto typeAt = [&](unsigned k) -> unsigned short { return k < 5 ? types[k] : 0; };
    unsigned k = 0;
    CVKLSETCertificate nextRoot;
    int recordNextRoot = 0;
    CVKLSETCertificate* previous = nullptr;
    for (unsigned i = 0;; ++i) {
        auto* current = static_cast<CVKLSETCertificate*>(chain->GetItem(i));
        if (current == nullptr) break;
        EVKLErrorCode rc = ValidateCertNotInCRL(crlStore, bciStore,
                                                previous != nullptr ? previous : current, trace,
                                                heap);
        if (rc != eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Error in ValidateCertNotInCRL()");
            return rc;
        }
        auto* next = static_cast<CVKLSETCertificate*>(chain->GetItem(i + 1));
        const int selfPaired = next == nullptr;
        if (selfPaired) {
            next = current;
            if (!skipTrustCheck) {
                rc = CheckTrust(certStore, trStore, current, &nextRoot, &recordNextRoot, library,
                                trace);
                if (rc != eVKL_OK) return rc;
            }
        }
        rc = current->IsValid(typeAt(k), keyUsage, skipDates, trace);
        if (rc == eVKL_CertType) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - GCA not present, Updating "
                                 "Hierarchy of Trust");
            rc = current->IsValid(typeAt(k + 1), keyUsage, skipDates, trace);
            if (rc == eVKL_OK) ++k;
        }
        if (rc != eVKL_OK) return rc;
        if (!(*current->GetIssuerName() == *next->GetSubjectName())) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - IssuerName(currentCert) != "
                                 "SubjectName(nextCert)");
            return eVKL_ChainNames;
        }
        if (!selfPaired) {
            if (const char* fault = NestingFault(current, next)) {
                VKLTraceError(trace, fault);
                return eVKL_ChainValidity;
            }
        }
        if (ValidateCertChainPair(current, next, library, source, trace, heap) != eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - ValidateCertChainPair() failed");
            return eVKL_PairInvalid;
        }
        keyUsage = CVKLX509Certificate::eKeyUsageKeyCertSign;
        ++k;
        previous = current;
    }
    if (recordNextRoot) {
        EVKLErrorCode rc = InsertCert(certStore, trStore, &nextRoot, library, trace, heap);
        if (rc != eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Not able to enter next "
                                 "generation root in the Cert datastore");
            return rc;
        }
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::ValidateCertChain(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, CVKLCRLDataStore* crlStore,
    CVKLBCIDataStore* bciStore, CVKLSETCertificate* certificate, unsigned short expectedType,
    unsigned char keyUsage, int skipDates, int skipTrustCheck, CVKLCryptoLibrary* library,
    CVKLEntropySource* source, CVKLTrace* trace, CVKLHeap* heap) {
    if (certificate == nullptr) return eVKL_InvalidArgument;
    CVKLOList* chain = nullptr;
    if (certificate->IsRoot()) {
        chain = new CVKLOList;
    } else {
        chain = FindCertChainByIssuerNameAndSerialNumber(
            certStore, trStore, NameText(certificate->GetAuthKeyIDIssuerName()),
            Mutable(certificate->GetAuthKeyIDSerialNumber()), library, trace, heap);
        if (chain == nullptr) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertChain - Rest of certificate chain not found");
            return eVKL_ChainNotFound;
        }
    }
    chain->AddFirst(certificate);
    EVKLErrorCode rc = ValidateCertChain(certStore, trStore, crlStore, bciStore, chain,
                                         expectedType, keyUsage, skipDates, skipTrustCheck,
                                         library, source, trace, heap);
    chain->DeleteItem(0);
    DeleteAll(chain);
    return rc;
}

EVKLErrorCode CVKLCertFactory::ValidateCertNotInCRL(CVKLCRLDataStore* crlStore,
                                                    CVKLBCIDataStore* bciStore,
                                                    CVKLSETCertificate* certificate,
                                                    CVKLTrace* trace, CVKLHeap* heap) {
    const char* brand = certificate->GetBrandID(trace, heap);
    CVKLSETBCI* bci = bciStore == nullptr || brand == nullptr
                          ? nullptr
                          : FindBCIByBrandID(bciStore, const_cast<char*>(brand), nullptr, heap);
    if (bci == nullptr) {
        // A brand with no BCI is not revoked; one whose stored BCI cannot be read may be.
        CVKLHeap scratch(4000);
        CVKLItem der;
        if (bciStore != nullptr && brand != nullptr &&
            bciStore->FindBCIByBrandID(const_cast<char*>(brand), &der, &scratch) == eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertNotInCRL - Error decoding BCI");
            return eVKL_DecodeFailed;
        }
        VKLTraceError(trace, "CVKLCertFactory::ValidateCertNotInCRL - Cannot find BCI - Warning");
        return eVKL_OK;
    }
    int revoked = 0;
    for (auto* id = bci->GetCRLIdentifierSeq(); id != nullptr && !revoked; id = id->next) {
        CVKLX509CRL* crl =
            crlStore == nullptr ? nullptr
                                : FindCRLByIssuerNameAndCRLNumber(crlStore, &id->value.issuerName,
                                                                  &id->value.crlNumber, trace,
                                                                  heap);
        if (crl == nullptr) {
            VKLTraceError(trace, "CVKLCertFactory::ValidateCertNotInCRL - Cannot find CRL of BCI");
            delete bci;
            return eVKL_NotFound;
        }
        revoked = *crl->GetIssuerName() == *certificate->GetIssuerName() &&
                  crl->IsPresent(certificate->GetIssuerName(), certificate->GetSerialNumber());
        delete crl;
    }
    delete bci;
    return revoked ? eVKL_Revoked : eVKL_OK;
}

// ---- revocation lists and brand CRL identifiers

namespace {

void DeleteCRLs(CVKLOList* list) {
    for (void* element = list->GetItem(0); element != nullptr; element = list->GetItem(0)) {
        delete static_cast<CVKLX509CRL*>(element);
        list->DeleteItem(0);
    }
    delete list;
}

bool SameBytes(const TVKLOctets& a, const TVKLOctets& b) {
    return a.length == b.length && (a.length == 0 || std::memcmp(a.value, b.value, a.length) == 0);
}

}  // namespace

EVKLErrorCode CVKLCertFactory::InsertCRL(CVKLCRLDataStore* store, CVKLCryptoLibrary* library,
                                         CVKLX509CRL* crl, char* tag, CVKLTrace* trace,
                                         CVKLHeap*) {
    if (store == nullptr || crl == nullptr) return eVKL_InvalidArgument;
    CVKLItem der, thumb;
    EVKLErrorCode rc = crl->GetDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::InsertCRL - Error encoding CRL");
        return rc;
    }
    rc = crl->GetThumb(library, &thumb, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::InsertCRL - Error getting thumb of CRL");
        return rc;
    }
    rc = store->InsertCRL(NameText(crl->GetIssuerName()), Mutable(crl->GetCRLNumber()), tag,
                          &thumb, &der);
    if (rc == eVKL_OK || rc == eVKL_AlreadyPresent) return eVKL_OK;
    VKLTraceError(trace, "CVKLCertFactory::InsertCRL - CVKLCRLDataStore::InsertCRL() Error");
    return rc;
}

CVKLX509CRL* CVKLCertFactory::FindCRLByIssuerNameAndCRLNumber(CVKLCRLDataStore* store,
                                                              void* issuerName, void* crlNumber,
                                                              CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (CVKLX500Name::GetNameString(issuerName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCRLByIssuerNameAndCRLNumber - CVKLX500Name::GetNameString() error");
        return nullptr;
    }
    CVKLItem number;
    SerialItem(crlNumber, &number);
    CVKLHeap scratch(4000);
    CVKLItem der;
    if (store == nullptr ||
        store->FindCRLByIssuerNameAndCRLNumber(text, &number, &der, &scratch) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCRLByIssuerNameAndCRLNumber - FindCRLByIssuerNameAndCRLNumber() error");
        return nullptr;
    }
    auto* crl = new CVKLX509CRL;
    if (crl->PutDEREncoded(&der, trace) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindCRLByIssuerNameAndCRLNumber - CRL Decoding error");
        delete crl;
        return nullptr;
    }
    return crl;
}

CVKLOList* CVKLCertFactory::FindCRLsByBCI(CVKLCRLDataStore* store, CVKLSETBCI* bci,
                                          CVKLTrace* trace, CVKLHeap* heap) {
    if (bci == nullptr) return nullptr;
    // The list ends at the first CRL not found: a CRL found after it would be past where the
    // caller's walk, and its deletion, stop.
    auto* list = new CVKLOList;
    for (auto* id = bci->GetCRLIdentifierSeq(); id != nullptr; id = id->next) {
        CVKLX509CRL* crl = FindCRLByIssuerNameAndCRLNumber(store, &id->value.issuerName,
                                                           &id->value.crlNumber, trace, heap);
        if (crl == nullptr) break;
        list->AddLast(crl);
    }
    return list;
}

CVKLOList* CVKLCertFactory::FindCRLsByBCI(void* decodedCRLs, CVKLCRLDataStore* store,
                                          CVKLSETBCI* bci, CVKLTrace* trace, CVKLHeap* heap) {
    if (bci == nullptr) return nullptr;
    auto* list = new CVKLOList;
    for (auto* id = bci->GetCRLIdentifierSeq(); id != nullptr; id = id->next) {
        char text[CVKLX500Name::kTextSize];
        if (CVKLX500Name::GetNameString(&id->value.issuerName, text, 0, trace, heap) != eVKL_OK) {
            VKLTraceError(trace, "CVKLCertFactory::FindCRLsByBCI - CVKLX500Name::GetNameString() error");
            DeleteCRLs(list);
            return nullptr;
        }
        CVKLX509CRL* found = nullptr;
        for (auto* node = static_cast<TVKLCRLList*>(decodedCRLs); node != nullptr && !found;
             node = node->next) {
            TVKLCRL* decoded = node->value;
            if (decoded == nullptr) continue;
            char candidate[CVKLX500Name::kTextSize];
            if (CVKLX500Name::GetNameString(&decoded->toBeSigned.issuer, candidate, 0, nullptr,
                                            heap) != eVKL_OK ||
                strcasecmp(candidate, text) != 0)
                continue;
            auto* crl = new CVKLX509CRL;
            if (crl->SetStructure(decoded, trace, heap) == eVKL_OK &&
                SameBytes(TVKLOctets{crl->GetCRLNumber()->GetLength(),
                                     crl->GetCRLNumber()->GetBuffer()},
                          id->value.crlNumber)) {
                found = crl;
            } else {
                delete crl;
            }
        }
        if (found == nullptr && store != nullptr)
            found = FindCRLByIssuerNameAndCRLNumber(store, &id->value.issuerName,
                                                    &id->value.crlNumber, trace, heap);
        if (found == nullptr) {
            VKLTraceError(trace, "CVKLCertFactory::FindCRLsByBCI - One or More of the CRLs indicated in BCI not Found");
            DeleteCRLs(list);
            return nullptr;
        }
        list->AddLast(found);
    }
    return list;
}

EVKLErrorCode CVKLCertFactory::DeleteCRLList(CVKLOList** list) {
    if (list == nullptr || *list == nullptr) return eVKL_OK;
    for (unsigned i = 0;; ++i) {
        void* element = (*list)->GetItem(i);
        if (element == nullptr) break;
        delete static_cast<CVKLX509CRL*>(element);
    }
    delete *list;
    *list = nullptr;
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::ValidateSigned(
    CVKLCertDataStore* certStore, CVKLTRDataStore* trStore, CVKLCRLDataStore* crlStore,
    CVKLBCIDataStore* bciStore, const CVKLX500Name* akiIssuer, const CVKLItem* akiSerial,
    const CVKLItem* der, const CVKLItem* signature, unsigned short expectedType,
    void* decodedCertificates, int skipDates, int skipTrustCheck, CVKLCryptoLibrary* library,
    CVKLEntropySource* source, const SignerTexts& texts, CVKLTrace* trace, CVKLHeap* heap) {
    CVKLOList* chain = FindCertChainByIssuerNameAndSerialNumber(
        decodedCertificates, certStore, NameText(akiIssuer), Mutable(akiSerial), library, trace,
        heap);
    if (chain == nullptr) {
        VKLTraceError(trace, texts.chainMissing);
        return eVKL_ChainNotFound;
    }
    auto* signer = static_cast<CVKLSETCertificate*>(chain->GetItem(0));
    EVKLErrorCode rc = ValidateCertChain(
        certStore, trStore, crlStore, bciStore, chain,
        expectedType != 0 ? expectedType : signer->GetCertificateType(),
        CVKLX509Certificate::eKeyUsageCRLSign, skipDates, skipTrustCheck, library, source, trace,
        heap);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, texts.chainInvalid);
        DeleteAll(chain);
        return rc;
    }
    CVKLKey* key = library == nullptr
                       ? nullptr
                       : library->ImportKey(Mutable(signer->GetSubjectPublicKeyInfo()), trace, heap);
    if (key == nullptr) {
        VKLTraceError(trace, texts.keyMissing);
        DeleteAll(chain);
        return eVKL_CheckFailed;
    }
    CVKLItem signedBytes;
    rc = SignedPart(der, &signedBytes);
    if (rc == eVKL_OK) {
        TVKLSignParms parms{static_cast<std::uint32_t>(signer->GetModulusSize())};
        rc = library->Verify(eSignAlg_SHA1WithRSAEncryption, &parms, key, source,
                             Mutable(signature), &signedBytes, trace, heap);
    }
    delete key;
    DeleteAll(chain);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, texts.signatureBad);
        return rc;
    }
    return eVKL_OK;
}

EVKLErrorCode CVKLCertFactory::ValidateCRL(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                           CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                                           CVKLX509CRL* crl, void* decodedCertificates,
                                           int skipDates, int skipTrustCheck,
                                           CVKLCryptoLibrary* library, CVKLEntropySource* source,
                                           CVKLTrace* trace, CVKLHeap* heap) {
    if (crl == nullptr) return eVKL_InvalidArgument;
    EVKLErrorCode rc = crl->IsValid(skipDates, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateCRL - CVKLX509CRL::IsValid() error");
        return rc;
    }
    static const SignerTexts texts{
        "CVKLCertFactory::ValidateCRL - Error finding signature chain of CRL Signer",
        "CVKLCertFactory::ValidateCRL - Error validating signature chain of CRL Signer",
        "CVKLCertFactory::ValidateCRL - Error importing key of CRL Signer",
        "CVKLCertFactory::ValidateCRL - Signature verification failed"};
    return ValidateSigned(certStore, trStore, crlStore, bciStore, crl->GetAuthKeyIDIssuerName(),
                          crl->GetAuthKeyIDSerialNumber(), crl->GetDER(), crl->GetSignature(), 0,
                          decodedCertificates, skipDates, skipTrustCheck, library, source, texts,
                          trace, heap);
}

EVKLErrorCode CVKLCertFactory::InsertBCI(CVKLBCIDataStore* store, CVKLCryptoLibrary* library,
                                         CVKLSETBCI* bci, CVKLTrace* trace, CVKLHeap*) {
    if (store == nullptr || bci == nullptr) return eVKL_InvalidArgument;
    CVKLItem der, thumb;
    EVKLErrorCode rc = bci->GetDEREncoded(&der, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::InsertBCI - Error encoding BCI");
        return rc;
    }
    rc = bci->GetThumb(library, &thumb, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::InsertBCI - Error getting thumb of BCI");
        return rc;
    }
    rc = store->InsertBCI(const_cast<char*>(bci->GetBrandID()), Mutable(bci->GetSeqNumber()),
                          &thumb, &der);
    if (rc == eVKL_OK || rc == eVKL_AlreadyPresent) return eVKL_OK;
    VKLTraceError(trace, "CVKLCertFactory::InsertBCI - CVKLBCIDataStore::InsertBCI() error");
    return rc;
}

CVKLSETBCI* CVKLCertFactory::FindBCIByBrandID(CVKLBCIDataStore* store, char* brandID,
                                              CVKLTrace* trace, CVKLHeap*) {
    CVKLHeap scratch(4000);
    CVKLItem der;
    if (store == nullptr || store->FindBCIByBrandID(brandID, &der, &scratch) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindBCIByBrandID - CVKLBCIDataStore::FindBCIByBrandID() error");
        return nullptr;
    }
    auto* bci = new CVKLSETBCI;
    if (bci->PutDEREncoded(&der, trace) != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::FindBCIByBrandID - Error decoding BCI");
        delete bci;
        return nullptr;
    }
    return bci;
}

CVKLSETBCI* CVKLCertFactory::FindBCIByBrandID(void* decodedBCIs, char* brandID, CVKLTrace* trace,
                                              CVKLHeap* heap) {
    if (brandID == nullptr) return nullptr;
    for (auto* node = static_cast<TVKLBCIList*>(decodedBCIs); node != nullptr; node = node->next) {
        if (node->value == nullptr) continue;
        auto* bci = new CVKLSETBCI;
        if (bci->SetStructure(node->value, trace, heap) == eVKL_OK &&
            strcasecmp(bci->GetBrandID(), brandID) == 0)
            return bci;
        delete bci;
    }
    return nullptr;
}

EVKLErrorCode CVKLCertFactory::ValidateBCI(CVKLCertDataStore* certStore, CVKLTRDataStore* trStore,
                                           CVKLCRLDataStore* crlStore, CVKLBCIDataStore* bciStore,
                                           CVKLSETBCI* bci, CVKLOList*, void* decodedCertificates,
                                           int skipDates, int skipTrustCheck,
                                           CVKLCryptoLibrary* library, CVKLEntropySource* source,
                                           CVKLTrace* trace, CVKLHeap* heap) {
    if (bci == nullptr) return eVKL_InvalidArgument;
    EVKLErrorCode rc = bci->IsValid(skipDates, trace);
    if (rc != eVKL_OK) {
        VKLTraceError(trace, "CVKLCertFactory::ValidateBCI - CVKLSETBCI::IsValid() error");
        return rc;
    }
    static const SignerTexts texts{
        "CVKLCertFactory::ValidateBCI - Error retrieving certificate chain of BCI signer",
        "CVKLCertFactory::ValidateBCI - Error validating certificate chain of BCI signer",
        "CVKLCertFactory::ValidateBCI - Error importing key of BCI signer",
        "CVKLCertFactory::ValidateBCI - Signature verification failed"};
    return ValidateSigned(certStore, trStore, crlStore, bciStore, bci->GetAuthKeyIDIssuerName(),
                          bci->GetAuthKeyIDSerialNumber(), bci->GetDER(), bci->GetSignature(),
                          CVKLSETCertificate::eBCA, decodedCertificates, skipDates,
                          skipTrustCheck, library, source, texts, trace, heap);
}
