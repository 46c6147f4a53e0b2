#pragma once
// The process-wide access point for private keys: asks the application's key store for the
// encoded key and turns the bytes into a key through the crypto library. The keys returned
// belong to the caller, who gives them back with Release or DeleteKey. The first Instance call
// must come before threads share the factory.
#include "frame/crypto_library.h"

class CVKLKeyFactory : public CVKLBase {
public:
    static CVKLKeyFactory* Instance();
    EVKLErrorCode Destroy();
    EVKLErrorCode Init() { return eVKL_OK; }

    CVKLKey* FindKeyBySubjectNameAndKeyUsage(CVKLKeyDataStore* store, char* subjectName,
                                             unsigned char keyUsage, CVKLCryptoLibrary* library,
                                             CVKLTrace* trace, CVKLHeap* heap);
    // A decoded X.500 name (and serial number, a decoded INTEGER) goes by its text form.
    CVKLKey* FindKeyBySubjectNameAndKeyUsage(CVKLKeyDataStore* store, void* subjectName,
                                             unsigned char keyUsage, CVKLCryptoLibrary* library,
                                             CVKLTrace* trace, CVKLHeap* heap);
    CVKLKey* FindKeyByIssuerNameAndSerialNumber(CVKLKeyDataStore* store, char* issuerName,
                                                CVKLItem* serialNumber,
                                                CVKLCryptoLibrary* library, CVKLTrace* trace,
                                                CVKLHeap* heap);
    CVKLKey* FindKeyByIssuerNameAndSerialNumber(CVKLKeyDataStore* store, void* issuerName,
                                                void* serialNumber, CVKLCryptoLibrary* library,
                                                CVKLTrace* trace, CVKLHeap* heap);

    EVKLErrorCode Release(CVKLKey* key);
    EVKLErrorCode DeleteKey(CVKLKey** key);

    VKL_CLASS_ALLOCATION

private:
    CVKLKeyFactory() = default;
    static CVKLKeyFactory* m_pInstance;
};
