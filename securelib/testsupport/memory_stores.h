#pragma once
// In-memory application stores for tests. Each records the operations it is asked, by name,
// and answers a chosen code for any operation named in `fail`.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/crypto_library.h"
#include "util/item.h"

namespace memstore {

inline std::string Bytes(const CVKLItem* item) {
    return item == nullptr || item->GetBuffer() == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(item->GetBuffer()), item->GetLength());
}
inline std::string Text(const char* text) { return text == nullptr ? std::string() : text; }

inline void Give(const std::string& bytes, CVKLItem* out) {
    static const unsigned char none = 0;
    out->Init(bytes.empty() ? &none : reinterpret_cast<const unsigned char*>(bytes.data()),
              static_cast<unsigned>(bytes.size()));
}

inline void GiveList(const std::vector<std::string>& thumbs, CVKLOList* out) {
    for (const auto& t : thumbs) {
        auto* item = new CVKLItem;
        Give(t, item);
        out->AddLast(item);
    }
}

class Recorder {
public:
    std::vector<std::string> calls;
    std::map<std::string, EVKLErrorCode> fail;  // operation -> answer

protected:
    // The scripted failure, or eVKL_OK to go on.
    EVKLErrorCode Enter(const char* operation) {
        calls.emplace_back(operation);
        auto it = fail.find(operation);
        return it == fail.end() ? eVKL_OK : it->second;
    }
};

class CertStore : public CVKLCertDataStore, public Recorder {
public:
    struct Entry {
        std::string issuer, serial, subject, brand, bin;
        unsigned char keyUsage = 0;
        std::uint16_t type = 0;
        std::string thumb, der;
    };
    std::vector<Entry> entries;

    EVKLErrorCode InsertCertificate(char* issuerName, CVKLItem* serialNumber, char* subjectName,
                                    char* brandID, char* bin, unsigned char keyUsage,
                                    std::uint16_t certType, CVKLItem* thumb,
                                    CVKLItem* der) override {
        if (EVKLErrorCode rc = Enter("InsertCertificate")) return rc;
        for (const auto& e : entries) {
            if (e.issuer == Text(issuerName) && e.serial == Bytes(serialNumber))
                return eVKL_AlreadyPresent;
        }
        entries.push_back({Text(issuerName), Bytes(serialNumber), Text(subjectName), Text(brandID),
                           Text(bin), keyUsage, certType, Bytes(thumb), Bytes(der)});
        return eVKL_OK;
    }
    EVKLErrorCode FindCertByIssuerNameAndSerialNumber(char* issuerName, CVKLItem* serialNumber,
                                                      CVKLItem* outDer, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindCertByIssuerNameAndSerialNumber")) return rc;
        return Find(outDer, [&](const Entry& e) {
            return e.issuer == Text(issuerName) && e.serial == Bytes(serialNumber);
        });
    }
    EVKLErrorCode FindCertBySubjectNameAndKeyUsage(char* subjectName, unsigned char keyUsage,
                                                   CVKLItem* outDer, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindCertBySubjectNameAndKeyUsage")) return rc;
        return Find(outDer, [&](const Entry& e) {
            return e.subject == Text(subjectName) && e.keyUsage == keyUsage;
        });
    }
    EVKLErrorCode FindCertByBrandIDAndKeyUsageAndCertType(char* brandID, unsigned char keyUsage,
                                                          std::uint16_t certType,
                                                          CVKLItem* outDer, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindCertByBrandIDAndKeyUsageAndCertType")) return rc;
        return Find(outDer, [&](const Entry& e) {
            return e.brand == Text(brandID) && e.keyUsage == keyUsage && e.type == certType;
        });
    }
    EVKLErrorCode FindCertByBrandIDAndBINAndKeyUsageAndCertType(char* brandID, char* bin,
                                                                unsigned char keyUsage,
                                                                std::uint16_t certType,
                                                                CVKLItem* outDer,
                                                                CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindCertByBrandIDAndBINAndKeyUsageAndCertType")) return rc;
        return Find(outDer, [&](const Entry& e) {
            return e.brand == Text(brandID) && e.bin == Text(bin) && e.keyUsage == keyUsage &&
                   e.type == certType;
        });
    }
    EVKLErrorCode GetCertThumbs(CVKLOList* out, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetCertThumbs")) return rc;
        return Thumbs(out, [](const Entry&) { return true; });
    }
    EVKLErrorCode GetCertThumbsByBrandID(char* brandID, CVKLOList* out, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetCertThumbsByBrandID")) return rc;
        return Thumbs(out, [&](const Entry& e) { return e.brand == Text(brandID); });
    }
    EVKLErrorCode GetCertThumbsByCertType(std::uint16_t certType, CVKLOList* out,
                                          CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetCertThumbsByCertType")) return rc;
        return Thumbs(out, [&](const Entry& e) { return (e.type & certType) != 0; });
    }

private:
    template <typename Match>
    EVKLErrorCode Find(CVKLItem* out, Match match) {
        for (const auto& e : entries) {
            if (match(e)) {
                Give(e.der, out);
                return eVKL_OK;
            }
        }
        return eVKL_NotFound;
    }
    template <typename Match>
    EVKLErrorCode Thumbs(CVKLOList* out, Match match) {
        std::vector<std::string> thumbs;
        for (const auto& e : entries) {
            if (match(e)) thumbs.push_back(e.thumb);
        }
        GiveList(thumbs, out);
        return eVKL_OK;
    }
};

class TRStore : public CVKLTRDataStore, public Recorder {
public:
    struct Entry {
        std::string issuer, serial, thumb, digest, nextDigest;
    };
    std::vector<Entry> entries;

    EVKLErrorCode InsertCertificate(char* issuerName, CVKLItem* serialNumber, CVKLItem* thumb,
                                    CVKLItem* publicKeyDigest, CVKLItem* nextPublicKeyDigest,
                                    CVKLTrace*) override {
        if (EVKLErrorCode rc = Enter("InsertCertificate")) return rc;
        for (const auto& e : entries) {
            if (e.issuer == Text(issuerName) && e.serial == Bytes(serialNumber))
                return eVKL_AlreadyPresent;
        }
        entries.push_back({Text(issuerName), Bytes(serialNumber), Bytes(thumb),
                           Bytes(publicKeyDigest), Bytes(nextPublicKeyDigest)});
        return eVKL_OK;
    }
    int IsTrustedRoot(char* issuerName, CVKLItem* serialNumber, CVKLItem* thumb,
                      CVKLTrace*) override {
        calls.emplace_back("IsTrustedRoot");
        for (const auto& e : entries) {
            if (e.issuer == Text(issuerName) && e.serial == Bytes(serialNumber) &&
                e.thumb == Bytes(thumb))
                return 1;
        }
        return 0;
    }
    EVKLErrorCode FindRootByNextKeyDigest(CVKLItem* publicKeyDigest, char** outIssuerName,
                                          CVKLItem* outSerialNumber, CVKLHeap* heap) override {
        if (EVKLErrorCode rc = Enter("FindRootByNextKeyDigest")) return rc;
        for (const auto& e : entries) {
            if (!e.nextDigest.empty() && e.nextDigest == Bytes(publicKeyDigest)) {
                if (outIssuerName != nullptr && heap != nullptr) {
                    auto* text = reinterpret_cast<char*>(
                        heap->MemAlloc(static_cast<unsigned>(e.issuer.size() + 1)));
                    std::memcpy(text, e.issuer.c_str(), e.issuer.size() + 1);
                    *outIssuerName = text;
                }
                if (outSerialNumber != nullptr) Give(e.serial, outSerialNumber);
                return eVKL_OK;
            }
        }
        return eVKL_NotFound;
    }
};

class CRLStore : public CVKLCRLDataStore, public Recorder {
public:
    struct Entry {
        std::string issuer, number, tag, thumb, der;
    };
    std::vector<Entry> entries;

    EVKLErrorCode InsertCRL(char* issuerName, CVKLItem* crlNumber, char* tag, CVKLItem* thumb,
                            CVKLItem* der) override {
        if (EVKLErrorCode rc = Enter("InsertCRL")) return rc;
        for (const auto& e : entries) {
            if (e.issuer == Text(issuerName) && e.number == Bytes(crlNumber))
                return eVKL_AlreadyPresent;
        }
        entries.push_back(
            {Text(issuerName), Bytes(crlNumber), Text(tag), Bytes(thumb), Bytes(der)});
        return eVKL_OK;
    }
    EVKLErrorCode FindCRLByIssuerNameAndCRLNumber(char* issuerName, CVKLItem* crlNumber,
                                                  CVKLItem* outDer, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindCRLByIssuerNameAndCRLNumber")) return rc;
        for (const auto& e : entries) {
            if (e.issuer == Text(issuerName) && e.number == Bytes(crlNumber)) {
                Give(e.der, outDer);
                return eVKL_OK;
            }
        }
        return eVKL_NotFound;
    }
    EVKLErrorCode GetCRLThumbs(CVKLOList* out, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetCRLThumbs")) return rc;
        std::vector<std::string> thumbs;
        for (const auto& e : entries) thumbs.push_back(e.thumb);
        GiveList(thumbs, out);
        return eVKL_OK;
    }
    EVKLErrorCode GetCRLThumbsByBrandID(char* brandID, CVKLOList* out, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetCRLThumbsByBrandID")) return rc;
        std::vector<std::string> thumbs;
        for (const auto& e : entries) {
            if (e.tag == Text(brandID)) thumbs.push_back(e.thumb);
        }
        GiveList(thumbs, out);
        return eVKL_OK;
    }
};

class BCIStore : public CVKLBCIDataStore, public Recorder {
public:
    struct Entry {
        std::string brand, sequence, thumb, der;
    };
    std::vector<Entry> entries;

    EVKLErrorCode InsertBCI(char* brandID, CVKLItem* sequenceNumber, CVKLItem* thumb,
                            CVKLItem* der) override {
        if (EVKLErrorCode rc = Enter("InsertBCI")) return rc;
        for (auto& e : entries) {
            if (e.brand == Text(brandID)) {
                e = {Text(brandID), Bytes(sequenceNumber), Bytes(thumb), Bytes(der)};
                return eVKL_OK;
            }
        }
        entries.push_back({Text(brandID), Bytes(sequenceNumber), Bytes(thumb), Bytes(der)});
        return eVKL_OK;
    }
    EVKLErrorCode FindBCIByBrandID(char* brandID, CVKLItem* outDer, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindBCIByBrandID")) return rc;
        for (const auto& e : entries) {
            if (e.brand == Text(brandID)) {
                Give(e.der, outDer);
                return eVKL_OK;
            }
        }
        return eVKL_NotFound;
    }
    EVKLErrorCode GetBCIThumbs(CVKLOList* out, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetBCIThumbs")) return rc;
        std::vector<std::string> thumbs;
        for (const auto& e : entries) thumbs.push_back(e.thumb);
        GiveList(thumbs, out);
        return eVKL_OK;
    }
    EVKLErrorCode GetBCIThumbByBrandID(char* brandID, CVKLItem* outThumb, CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("GetBCIThumbByBrandID")) return rc;
        for (const auto& e : entries) {
            if (e.brand == Text(brandID)) {
                Give(e.thumb, outThumb);
                return eVKL_OK;
            }
        }
        return eVKL_NotFound;
    }
};

class KeyStore : public CVKLKeyDataStore, public Recorder {
public:
    std::map<std::string, std::string> bySubject;  // subject + '/' + key usage -> key bytes
    std::map<std::string, std::string> byIssuer;   // issuer + '/' + serial bytes -> key bytes

    EVKLErrorCode FindKeyBySubjectNameAndKeyUsage(char* subjectName, unsigned char keyUsage,
                                                  CVKLItem* outKey, CVKLTrace*,
                                                  CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindKeyBySubjectNameAndKeyUsage")) return rc;
        auto it = bySubject.find(Text(subjectName) + '/' + std::to_string(keyUsage));
        if (it == bySubject.end()) return eVKL_NotFound;
        Give(it->second, outKey);
        return eVKL_OK;
    }
    EVKLErrorCode FindKeyByIssuerNameAndSerialNumber(char* issuerName, CVKLItem* serialNumber,
                                                     CVKLItem* outKey, CVKLTrace*,
                                                     CVKLHeap*) override {
        if (EVKLErrorCode rc = Enter("FindKeyByIssuerNameAndSerialNumber")) return rc;
        auto it = byIssuer.find(Text(issuerName) + '/' + Bytes(serialNumber));
        if (it == byIssuer.end()) return eVKL_NotFound;
        Give(it->second, outKey);
        return eVKL_OK;
    }
};

}  // namespace memstore
