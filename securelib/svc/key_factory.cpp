#include "svc/key_factory.h"

#include "svc/x500_name.h"

CVKLKeyFactory* CVKLKeyFactory::m_pInstance = nullptr;

CVKLKeyFactory* CVKLKeyFactory::Instance() {
    if (m_pInstance == nullptr) m_pInstance = new CVKLKeyFactory;
    return m_pInstance;
}

EVKLErrorCode CVKLKeyFactory::Destroy() {
    m_pInstance = nullptr;
    delete this;
    return eVKL_OK;
}

CVKLKey* CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage(CVKLKeyDataStore* store,
                                                         char* subjectName,
                                                         unsigned char keyUsage,
                                                         CVKLCryptoLibrary* library,
                                                         CVKLTrace* trace, CVKLHeap* heap) {
    CVKLHeap local(4000);
    CVKLItem bytes;
    if (store == nullptr ||
        store->FindKeyBySubjectNameAndKeyUsage(subjectName, keyUsage, &bytes, trace, &local) !=
            eVKL_OK) {
        VKLTraceError(trace,
                      "CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage - "
                      "CVKLKeyDataStore::FindKeyBySubjectNameAndKeyUsage() Error");
        return nullptr;
    }
    return library == nullptr ? nullptr : library->ImportKey(&bytes, trace, heap);
}

CVKLKey* CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage(CVKLKeyDataStore* store,
                                                         void* subjectName,
                                                         unsigned char keyUsage,
                                                         CVKLCryptoLibrary* library,
                                                         CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (subjectName == nullptr ||
        CVKLX500Name::GetNameString(subjectName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace,
                      "CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage - "
                      "CVKLX500Name::GetNameString() Error");
        return nullptr;
    }
    return FindKeyBySubjectNameAndKeyUsage(store, text, keyUsage, library, trace, heap);
}

CVKLKey* CVKLKeyFactory::FindKeyByIssuerNameAndSerialNumber(CVKLKeyDataStore* store,
                                                            char* issuerName,
                                                            CVKLItem* serialNumber,
                                                            CVKLCryptoLibrary* library,
                                                            CVKLTrace* trace, CVKLHeap* heap) {
    CVKLHeap local(4000);
    CVKLItem bytes;
    if (store == nullptr ||
        store->FindKeyByIssuerNameAndSerialNumber(issuerName, serialNumber, &bytes, trace,
                                                  &local) != eVKL_OK) {
        VKLTraceError(trace,
                      "CVKLKeyFactory::FindKeyByIssuerNameAndSerialNumber - "
                      "CVKLKeyDataStore::FindKeyByIssuerNameAndSerialNumber() Error");
        return nullptr;
    }
    return library == nullptr ? nullptr : library->ImportKey(&bytes, trace, heap);
}

CVKLKey* CVKLKeyFactory::FindKeyByIssuerNameAndSerialNumber(CVKLKeyDataStore* store,
                                                            void* issuerName, void* serialNumber,
                                                            CVKLCryptoLibrary* library,
                                                            CVKLTrace* trace, CVKLHeap* heap) {
    char text[CVKLX500Name::kTextSize];
    if (issuerName == nullptr ||
        CVKLX500Name::GetNameString(issuerName, text, 0, trace, heap) != eVKL_OK) {
        VKLTraceError(trace,
                      "CVKLKeyFactory::FindKeyByIssuerNameAndSerialNumber - "
                      "CVKLX500Name::GetNameString() Error");
        return nullptr;
    }
    CVKLItem serial;
    if (serialNumber != nullptr) {
        const auto* integer = static_cast<const TVKLOctets*>(serialNumber);
        static const unsigned char none = 0;
        serial.Init(integer->value != nullptr ? integer->value : &none, integer->length);
    }
    return FindKeyByIssuerNameAndSerialNumber(store, text, &serial, library, trace, heap);
}

EVKLErrorCode CVKLKeyFactory::Release(CVKLKey* key) {
    delete key;
    return eVKL_OK;
}

EVKLErrorCode CVKLKeyFactory::DeleteKey(CVKLKey** key) {
    if (key != nullptr && *key != nullptr) {
        delete *key;
        *key = nullptr;
    }
    return eVKL_OK;
}
