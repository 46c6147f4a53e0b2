// The merchant's certificates in the kit's tables, and what the kit signs with them.
#include <openssl/crypto.h>
#include <sqlext.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "asn1/asn1_coder.h"
#include "asn1/set_module.h"
#include "crypto/bsafe_crypto_library.h"
#include "setkit/desk_kit.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"
#include "svc/certificate.h"
#include "svc/signed_data.h"

namespace setkit {

namespace {

using namespace internal;

// The Cert table's certtype of each certificate the merchant's kit keeps.
constexpr const char* kSignature = "MSIG";
constexpr const char* kChain = "CA";
constexpr const char* kGateway = "PENC";
constexpr const char* kExchange = "MENC";
constexpr const char* kKeySetId = "MERSIG01";
constexpr const char* kExchangeKeySetId = "MERENC01";

std::string Chars(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Secret MasterKey(const Toolkit& kit) {
    Secret key;
    std::memcpy(key.bytes, kit.master_key, kKeySize);
    return key;
}

bool StoreCertificate(SQLHDBC connection, std::span<const std::uint8_t> der, const char* type) {
    desk::CertRow row;
    if (!desk::DescribeCertificate(der, row)) return false;
    const std::string now = std::to_string(std::time(nullptr));
    return Execute(connection, "DELETE FROM Cert WHERE thumbprint = ?", {{row.thumbprint}}) &&
           Execute(connection,
                   "INSERT INTO Cert (creationdate, lastupdatedate, certificateasn1, thumbprint, "
                   "subjectname, issuername, serialnumber, certtype, keyusage) VALUES "
                   "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {{now},
                    {now},
                    {Chars(der), true},
                    {row.thumbprint},
                    {row.subject},
                    {row.issuer},
                    {row.serial},
                    {type},
                    {std::to_string(row.key_usage)}});
}

// A key sealed under the master key in its KeySet row, named by its certificate.
int StoreKeySet(const Toolkit& kit, SQLHDBC connection, const char* id,
                std::span<const std::uint8_t> key, const desk::CertRow& certificate) {
    std::vector<std::uint8_t> sealed;
    if (!Seal(MasterKey(kit), id, key.data(), key.size(), sealed)) return SE_Memory;
    const std::string now = std::to_string(std::time(nullptr));
    return Execute(connection, "DELETE FROM KeySet WHERE keysetid = ?", {{id}}) &&
                   Execute(connection,
                           "INSERT INTO KeySet (keysetid, creationdate, lastupdatedate, "
                           "entityidtype, entityid, iscurrent, envissuername, envserialnumber, "
                           "encrypteddata) VALUES (?, ?, ?, 1, ?, 'Y', ?, ?, ?)",
                           {{id},
                            {now},
                            {now},
                            {certificate.subject},
                            {certificate.issuer},
                            {certificate.serial},
                            {Chars(sealed), true}})
               ? kOk
               : SE_DatabaseError;
}

// The key of a KeySet row opened; empty when there is none. SE_LoadKeySet when it does not open.
int ReadKeySet(SQLHDBC connection, const Toolkit& kit, const std::string& id,
               std::vector<std::uint8_t>& key) {
    key.clear();
    Statement statement(connection);
    const std::string sql = "SELECT encrypteddata FROM KeySet WHERE keysetid = '" + id + "'";
    if (statement.handle == SQL_NULL_HSTMT ||
        !SQL_SUCCEEDED(SQLExecDirect(statement.handle, internal::Chars(sql), SQL_NTS)))
        return SE_DatabaseError;
    const SQLRETURN r = SQLFetch(statement.handle);
    if (r == SQL_NO_DATA) return kOk;
    std::vector<std::uint8_t> sealed;
    if (!SQL_SUCCEEDED(r) || !ReadColumn(statement.handle, 1, SQL_C_BINARY, sealed))
        return SE_DatabaseError;
    if (sealed.size() <= kNonceSize + kTagSize) return SE_LoadKeySet;
    key.resize(sealed.size() - kNonceSize - kTagSize);
    if (!Open(MasterKey(kit), id, sealed, key.data(), key.size())) {
        key.clear();
        return SE_LoadKeySet;
    }
    return kOk;
}

}  // namespace

int LoadMerchantCertificates(const ToolkitAppContext& context, Toolkit* handle,
                             const MerchantCertificates& certificates) {
    if (!handle || context.hdbc == SQL_NULL_HDBC || certificates.key.empty() ||
        certificates.signature.empty() || certificates.gateway.empty())
        return SE_Interface;
    desk::CertRow signature;
    if (!desk::DescribeCertificate(certificates.signature, signature)) return SE_LoadCertificate;
    // The key must be one the crypto library takes.
    {
        CVKLBSAFECryptoLibrary library;
        CVKLItem bytes(certificates.key.data(), static_cast<unsigned>(certificates.key.size()));
        std::unique_ptr<CVKLKey> key(library.ImportKey(&bytes, nullptr, nullptr));
        if (!key) return SE_LoadKeySet;
    }
    if (!certificates.key_exchange_key.empty()) {
        CVKLBSAFECryptoLibrary library;
        CVKLItem bytes(certificates.key_exchange_key.data(),
                       static_cast<unsigned>(certificates.key_exchange_key.size()));
        std::unique_ptr<CVKLKey> key(library.ImportKey(&bytes, nullptr, nullptr));
        if (!key || certificates.key_exchange.empty()) return SE_LoadKeySet;
    }
    if (const int r = StoreKeySet(*handle, context.hdbc, kKeySetId, certificates.key, signature);
        r != kOk)
        return r;
    desk::CertRow exchange;
    if (!certificates.key_exchange.empty() &&
        !desk::DescribeCertificate(certificates.key_exchange, exchange))
        return SE_LoadCertificate;
    if (!Execute(context.hdbc, "DELETE FROM KeySet WHERE keysetid = ?", {{kExchangeKeySetId}}))
        return SE_DatabaseError;
    if (!certificates.key_exchange_key.empty())
        if (const int r = StoreKeySet(*handle, context.hdbc, kExchangeKeySetId,
                                      certificates.key_exchange_key, exchange);
            r != kOk)
            return r;
    if (!Execute(context.hdbc, "DELETE FROM Cert WHERE certtype IN (?, ?, ?, ?)",
                 {{kSignature}, {kChain}, {kGateway}, {kExchange}}))
        return SE_DatabaseError;
    if (!certificates.key_exchange.empty() &&
        !StoreCertificate(context.hdbc, certificates.key_exchange, kExchange))
        return SE_DatabaseError;
    if (!StoreCertificate(context.hdbc, certificates.signature, kSignature) ||
        !StoreCertificate(context.hdbc, certificates.gateway, kGateway))
        return SE_DatabaseError;
    for (const auto& der : certificates.chain)
        if (!StoreCertificate(context.hdbc, der, kChain)) return SE_DatabaseError;
    return ReadMerchantCertificates(context.hdbc, *handle);
}

namespace internal {

int ReadMerchantCertificates(SQLHDBC connection, Toolkit& kit) {
    kit.signature_key.clear();
    kit.signature_certificate.clear();
    kit.gateway_certificate.clear();
    kit.exchange_certificate.clear();
    kit.chain.clear();
    if (const int r = ReadKeySet(connection, kit, kKeySetId, kit.signature_key); r != kOk)
        return r;
    if (kit.signature_key.empty()) return kOk;  // no certificates loaded yet
    if (const int r = ReadKeySet(connection, kit, kExchangeKeySetId, kit.exchange_key); r != kOk)
        return r;
    Statement statement(connection);
    std::string sql =
        "SELECT certtype, certificateasn1 FROM Cert WHERE certtype IN "
        "('MSIG', 'CA', 'PENC', 'MENC')";
    if (statement.handle == SQL_NULL_HSTMT ||
        !SQL_SUCCEEDED(SQLExecDirect(statement.handle, internal::Chars(sql), SQL_NTS)))
        return SE_DatabaseError;
    for (;;) {
        const SQLRETURN r = SQLFetch(statement.handle);
        if (r == SQL_NO_DATA) break;
        std::vector<std::uint8_t> type, der;
        if (!SQL_SUCCEEDED(r) || !ReadColumn(statement.handle, 1, SQL_C_CHAR, type) ||
            !ReadColumn(statement.handle, 2, SQL_C_BINARY, der))
            return SE_DatabaseError;
        std::string name(type.begin(), type.end());
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == kSignature)
            kit.signature_certificate = std::move(der);
        else if (name == kGateway)
            kit.gateway_certificate = std::move(der);
        else if (name == kExchange)
            kit.exchange_certificate = std::move(der);
        else
            kit.chain.push_back(std::move(der));
    }
    return kOk;
}

int SignAsMerchant(const Toolkit& kit, const TVKLOID& content_type,
                   std::span<const std::uint8_t> content, std::vector<std::uint8_t>& signed_data) {
    signed_data.clear();
    if (kit.signature_key.empty() || kit.signature_certificate.empty()) return SE_MissingCert;
    CVKLBSAFECryptoLibrary library;
    CVKLItem key_bytes(kit.signature_key.data(), static_cast<unsigned>(kit.signature_key.size()));
    std::unique_ptr<CVKLKey> key(library.ImportKey(&key_bytes, nullptr, nullptr));
    if (!key) return SE_LoadKeySet;
    // The signer's certificate and the chain above it travel in the signed data.
    std::vector<std::unique_ptr<CVKLSETCertificate>> owned;
    CVKLOList certificates;
    for (const std::vector<std::uint8_t>* der : [&] {
             std::vector<const std::vector<std::uint8_t>*> all{&kit.signature_certificate};
             for (const auto& c : kit.chain) all.push_back(&c);
             return all;
         }()) {
        auto certificate = std::make_unique<CVKLSETCertificate>();
        std::vector<std::uint8_t> copy = *der;
        if (certificate->PutDEREncoded(copy.data(), static_cast<unsigned>(copy.size()), nullptr) !=
            eVKL_OK)
            return SE_LoadCertificate;
        certificates.AddLast(certificate.get());
        owned.push_back(std::move(certificate));
    }
    CVKLHeap heap;
    auto* sd = reinterpret_cast<TVKLSignedData*>(heap.MemAlloc(sizeof(TVKLSignedData)));
    if (!sd) return SE_Memory;
    std::memset(sd, 0, sizeof *sd);
    CVKLSignedData signer{&library, nullptr, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                          eProtocolSET};
    // The signature covers the content's DER, which travels as the value of an OCTET STRING:
    // what CMS readers digest is that value.
    CVKLItem item(content.data(), static_cast<unsigned>(content.size()));
    CVKLItem carried(content.data(), static_cast<unsigned>(content.size()));
    CVKLASN1EncDecOSS coder;
    CVKLItem out;
    bool ok =
        signer.InitSignOnly(sd, const_cast<TVKLOID*>(&content_type), &item, &certificates, nullptr,
                            0, nullptr, &heap) == eVKL_OK &&
        signer.AddSigner(sd, owned.front().get(), key.get(), 0, 0, nullptr, &heap) == eVKL_OK &&
        CVKLASN1EncDecOSS::OctetStringWrap(&carried, nullptr, &heap) == eVKL_OK &&
        CVKLASN1EncDecOSS::SetOpenType(&sd->contentInfo.content, 0, &carried, nullptr, &heap) ==
            eVKL_OK;
    if (ok) {
        sd->contentInfo.bit_mask |= TVKLContentInfo::content_present;
        ok = coder.Init(nullptr) == eVKL_OK &&
             coder.Encode(eVKLPdu_SignedData, sd, &out, nullptr, nullptr) == eVKL_OK;
    }
    while (!certificates.IsEmpty()) certificates.DeleteItem(0);
    if (!ok) return 2458;  // SE_P7EncDecError
    signed_data.assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    return kOk;
}

int MerchantIdentity(const Toolkit& kit, std::string& acquirer_bin, std::string& merchant_id) {
    acquirer_bin.clear();
    merchant_id.clear();
    if (kit.signature_certificate.empty()) return SE_MissingCert;
    CVKLSETCertificate certificate;
    std::vector<std::uint8_t> copy = kit.signature_certificate;
    if (certificate.PutDEREncoded(copy.data(), static_cast<unsigned>(copy.size()), nullptr) !=
        eVKL_OK)
        return SE_LoadCertificate;
    const CVKLMerchantData* data = certificate.GetMerchantData();
    acquirer_bin = data->m_szAcquirerBIN;
    const char* id = static_cast<char*>(data->m_MerchantID);
    merchant_id = id ? id : "";
    return acquirer_bin.empty() ? SE_LoadCertificate : kOk;
}

int GatewayThumb(const Toolkit& kit, std::vector<std::uint8_t>& thumb) {
    thumb.clear();
    if (kit.gateway_certificate.empty()) return SE_MissingCert;
    CVKLSETCertificate certificate;
    std::vector<std::uint8_t> copy = kit.gateway_certificate;
    CVKLBSAFECryptoLibrary library;
    CVKLItem out;
    if (certificate.PutDEREncoded(copy.data(), static_cast<unsigned>(copy.size()), nullptr) !=
            eVKL_OK ||
        certificate.GetThumb(&library, &out, nullptr) != eVKL_OK)
        return SE_LoadCertificate;
    // CertThumb: SEQUENCE { AlgorithmIdentifier sha-1 with NULL parameters, OCTET STRING }.
    static const std::uint8_t kSha1[] = {0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                         0x03, 0x02, 0x1A, 0x05, 0x00};
    if (out.GetLength() != 20) return SE_LoadCertificate;
    thumb = {0x30, static_cast<std::uint8_t>(sizeof kSha1 + 22)};
    thumb.insert(thumb.end(), kSha1, kSha1 + sizeof kSha1);
    thumb.push_back(0x04);
    thumb.push_back(20);
    thumb.insert(thumb.end(), out.GetBuffer(), out.GetBuffer() + 20);
    return kOk;
}

}  // namespace internal

}  // namespace setkit
