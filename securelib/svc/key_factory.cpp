#include "svc/key_factory.h"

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

CVKLKey* CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage(CVKLKeyDataStore*, void*, unsigned char,
                                                         CVKLCryptoLibrary*, CVKLTrace* trace,
                                                         CVKLHeap*) {
    VKLTraceError(trace,
                  "CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage - "
                  "CVKLX500Name::GetNameString() Error");
    return nullptr;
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

CVKLKey* CVKLKeyFactory::FindKeyByIssuerNameAndSerialNumber(CVKLKeyDataStore*, void*, void*,
                                                            CVKLCryptoLibrary*, CVKLTrace* trace,
                                                            CVKLHeap*) {
    VKLTraceError(trace,
                  "CVKLKeyFactory::FindKeyByIssuerNameAndSerialNumber - "
                  "CVKLX500Name::GetNameString() Error");
    return nullptr;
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
