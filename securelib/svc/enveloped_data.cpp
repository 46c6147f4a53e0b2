#include "svc/enveloped_data.h"

#include <cstring>
#include <memory>
#include <string>

#include "svc/object_id.h"
#include "svc/signed_data.h"
#include "svc/wrapped_data.h"
#include "svc/x500_name.h"

struct CVKLEnvelopedData::Texts {
    EVKLErrorCode code;
    const char* setAlgorithm;  // S
    const char* generate;      // G
    const char* oaep;          // O
    const char* encryptKey;    // K, also the decryption of the block
    const char* data;          // D
    const char* version;       // V
    const char* riVersion;     // R
};

namespace {

bool SameOid(const TVKLOID& a, const TVKLOID& b) {
    return a.count == b.count && std::memcmp(a.value, b.value, a.count * sizeof(a.value[0])) == 0;
}

bool CopyBytes(const CVKLItem& item, TVKLOctets& out, CVKLHeap* heap) {
    unsigned char* bytes = nullptr;
    unsigned length = 0;
    if (item.GetLength() == 0) {
        out = TVKLOctets{0, nullptr};
        return true;
    }
    if (!item.CopyTo(&bytes, &length, heap)) return false;
    out = TVKLOctets{length, bytes};
    return true;
}

// The first DER value of decrypted bytes, without the padding that follows it; unchanged when
// they do not start with a whole value.
void FirstValue(CVKLItem& bytes) {
    const unsigned char* p = bytes.GetBuffer();
    unsigned n = bytes.GetLength();
    if (p == nullptr || n < 2) return;
    unsigned long length = p[1], header = 2;
    if (length & 0x80) {
        unsigned count = length & 0x7f;
        if (count == 0 || count > 4 || n < 2 + count) return;
        length = 0;
        for (unsigned i = 0; i < count; ++i) length = length << 8 | p[2 + i];
        header += count;
    }
    if (header + length < n) {
        CVKLItem value(p, static_cast<unsigned>(header + length));
        bytes = value;
    }
}

EVKLErrorCode Failed(CVKLTrace* trace, const char* text, EVKLErrorCode code) {
    if (text != nullptr) VKLTraceError(trace, text);
    return code;
}

using Texts = CVKLEnvelopedData::Texts;

const Texts kEnvelop{eVKL_EnvelopFailed,
                     "CVKLEnvelopedData::Envelop - SetAlgorithmInfo() Error",
                     "CVKLEnvelopedData::Envelop - CVKLCryptoLibrary::GenerateKeys(Symmetric) Error",
                     "CVKLEnvelopedData::Envelop - OAEP::OAEP() Error",
                     "CVKLEnvelopedData::Envelop - CVKLCryptoLibrary::Encrypt() if OAEP Buffer Error",
                     "CVKLEnvelopedData::Envelop - CVKLCryptoLibrary::Encrypt() of Data Error",
                     nullptr, nullptr};
const Texts kDeEnvelop{eVKL_DeEnvelopFailed, nullptr, nullptr,
                       "CVKLEnvelopedData::DeEnvelop - CVKLOAEP::DeOAEP() Error",
                       "CVKLEnvelopedData::DeEnvelop - CVKLCryptoLibrary::Decrypt() of OAEP buffer  Error",
                       "CVKLEnvelopedData::DeEnvelop - CVKLCryptoLibrary::Decrypt() of Data Error",
                       "CVKLEnvelopedData::DeEnvelop - Version mismatch Error",
                       "CVKLEnvelopedData::DeEnvelop - RI Version mismatch Error"};
const Texts kEX{eVKL_EXFailed,
                "CVKLEnvelopedData::EX - SetAlgorithmInfo() Error",
                "CVKLEnvelopedData::EX - CVKLCryptoLibrary::GenerateKeys() Error",
                "CVKLEnvelopedData::EX - CVKLOAEP::OAEP() Error",
                "CVKLEnvelopedData::EX - CVKLCryptoLibrary::Encrypt() of OAEP Buffer Error",
                "CVKLEnvelopedData::EX - CVKLCryptoLibrary::Encrypt() of Data Error",
                nullptr, nullptr};
const Texts kDeEX{eVKL_DeEXFailed, nullptr, nullptr,
                  "CVKLEnvelopedData::DeEX - CVKLOAEP::DeOAEP() Error",
                  "CVKLEnvelopedData::DeEX - CVKLCryptoLibrary::Decrypt() of OAEP Buffer Error",
                  "CVKLEnvelopedData::DeEX - CVKLCryptoLibrary::Decrypt() of Data Error",
                  "CVKLEnvelopedData::DeEX - Version Mismatch Error",
                  "CVKLEnvelopedData::DeEX - RI Version Mismatch Error"};
const Texts kEXH{eVKL_EXHFailed,
                 "CVKLEnvelopedData::EXH - SetAlgorithmInfo() Error",
                 "CVKLEnvelopedData::EXH - CVKLCryptoLibrary::GenerateKeys(DES) Error",
                 "CVKLEnvelopedData::EXH - CVKLOAEP::OAEP() Error",
                 "CVKLEnvelopedData::EXH - CVKLCryptoLibrary::Encrypt(OAEP Buffer) Error",
                 "CVKLEnvelopedData::EXH - CVKLCryptoLibrary::Encrypt(Data) Error",
                 nullptr, nullptr};
const Texts kDeEXH{eVKL_DeEXHFailed, nullptr, nullptr,
                   "CVKLEnvelopedData::DeEXH - CVKLOAEP::DeOAEP() Error",
                   "CVKLEnvelopedData::DeEXH - CVKLCryptoLibrary::Decrypt(OAEP Buffer) Error",
                   "CVKLEnvelopedData::DeEXH - CVKLCryptoLibrary::Decrypt(Data) Error",
                   "CVKLEnvelopedData::DeEXH - Version Mismatch Error",
                   "CVKLEnvelopedData::DeEXH - RI Version Mismatch Error"};
const Texts kEncX{eVKL_EncXFailed,
                  "CVKLEnvelopedData::EncX - SetAlgorithmInfo() Error",
                  "CVKLEnvelopedData::EncX - CVKLCryptoLibrary::GenerateKeys(DES) Error",
                  "CVKLEnvelopedData::EncX - CVKLOAEP::OAEP() Error",
                  "CVKLEnvelopedData::EncX - CVKLCryptoLibrary::Encrypt(OAEP Buffer) Error",
                  "CVKLEnvelopedData::EncX - CVKLCryptoLibrary::Encrypt(Data) Error",
                  nullptr, nullptr};
const Texts kEncXRaw{eVKL_EncXFailed,
                     "CVKLEnvelopedData::EncXWithRawSig - SetAlgorithmInfo(Data, SO) Error",
                     "CVKLEnvelopedData::EncXWithRawSig - CVKLCryptoLibrary::GenerateKeys(DES) Error",
                     "CVKLEnvelopedData::EncXWithRawSig - CVKLOAEP::OAEP() Error",
                     "CVKLEnvelopedData::EncXWithRawSig - CVKLCryptoLibrary::Encrypt(OAEP Buffer) Error",
                     "CVKLEnvelopedData::EncXWithRawSig - CVKLCryptoLibrary::Encrypt(Data) Error",
                     nullptr, nullptr};
const Texts kDeEncX{eVKL_DeEncXFailed, nullptr, nullptr,
                    "CVKLEnvelopedData::DeEncX - CVKLOAEP::DeOAEP() Error",
                    "CVKLEnvelopedData::DeEncX - CVKLCryptoLibrary::Decrypt(OAEP Buffer) Error",
                    "CVKLEnvelopedData::DeEncX - CVKLCryptoLibrary::Decrypt(Data) Error",
                    "CVKLEnvelopedData::DeEncX - Version Mismatch Error",
                    "CVKLEnvelopedData::DeEncX - RI Version Mismatch Error"};

}  // namespace

// ---- CVKLOAEP

EVKLErrorCode CVKLOAEP::OAEP(CVKLItem* out, EOAEP_BC_Type bc, CVKLItem* key, CVKLItem* hash,
                             CVKLItem* extra, unsigned flags, CVKLTrace*, CVKLHeap*) {
    if (out == nullptr || key == nullptr || key->GetLength() != 8) return eVKL_CheckFailed;
    unsigned char block[kBlockBytes] = {};
    block[0] = static_cast<unsigned char>(bc >= 1 && bc <= 5 ? bc : 0);
    unsigned at = 1;
    std::memcpy(block + at, key->GetBuffer(), 8);
    at += 8;
    if (flags & eFlagHash) {
        if (hash == nullptr || hash->GetLength() != 20) return eVKL_CheckFailed;
        block[0] |= 0x80;
        std::memcpy(block + at, hash->GetBuffer(), 20);
        at += 20;
    }
    if ((flags & eFlagExtra) && extra != nullptr && extra->GetLength() > 0) {
        if (extra->GetLength() > kBlockBytes - at) return eVKL_CheckFailed;
        std::memcpy(block + at, extra->GetBuffer(), extra->GetLength());
    }
    out->Init(block, kBlockBytes);
    std::memset(block, 0, sizeof block);
    return eVKL_OK;
}

EVKLErrorCode CVKLOAEP::DeOAEP(CVKLItem* block, EOAEP_BC_Type, CVKLItem* outKey,
                               CVKLItem* outHash, CVKLItem* outExtra, unsigned, CVKLTrace*,
                               CVKLHeap*) {
    // Nothing is read from a block that is not the SET layout's length.
    if (block == nullptr || block->GetBuffer() == nullptr || block->GetLength() != kBlockBytes ||
        outKey == nullptr)
        return eVKL_CheckFailed;
    const unsigned char* b = block->GetBuffer();
    outKey->Init(b + 1, 8);
    unsigned at = 9;
    if (b[0] & 0x80) {
        if (outHash == nullptr) return eVKL_CheckFailed;
        outHash->Init(b + at, 20);
        at += 20;
    }
    if (b[0] & 0x7f) {
        if (outExtra == nullptr) return eVKL_CheckFailed;
        outExtra->Init(b + at, kBlockBytes - at);
    }
    return eVKL_OK;
}

// ---- algorithm identifiers

EVKLErrorCode CVKLEnvelopedData::SetAlgorithmInfo(void* algorithmIdentifier, EVKLEncryptAlg alg,
                                                  TVKLEncryptParms* parms, CVKLTrace* trace,
                                                  CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::SetAlgorithmInfo - CVKLASN1Svc::Init() Error",
                      eVKL_NotInitialized);
    auto* id = static_cast<TVKLAlgorithmIdentifier*>(algorithmIdentifier);
    if (id == nullptr) return eVKL_InvalidArgument;
    CVKLItem der;
    int pdu = 0;
    if (alg == eEncrAlg_DES_CBC_IV8) {
        if (parms == nullptr) return eVKL_InvalidArgument;
        TVKLOctets iv{8, parms->m_IV};
        EVKLErrorCode rc = coder.Encode(eVKLPdu_CBC8Parameter, &iv, &der, trace, heap);
        if (rc != eVKL_OK)
            return Failed(trace, "CVKLEnvelopedData::SetAlgorithmInfo - CVKLASN1Svc::Encode() Error",
                          rc);
        id->algorithm = VKLASN_id_desCBC;
        pdu = eVKLPdu_CBC8Parameter;
    } else if (alg == eEncrAlg_PKCS_RSAPublicSET) {
        static const unsigned char null[] = {0x05, 0x00};
        der.Init(null, 2);
        id->algorithm = VKLASN_rsaOAEPEncryptionSET;
    } else {
        return Failed(trace, "CVKLEnvelopedData::SetAlgorithmInfo - Algorithm Not Supported Error",
                      eVKL_AlgorithmNotSupported);
    }
    EVKLErrorCode rc = CVKLASN1EncDecOSS::SetOpenType(&id->parameters, pdu, &der, trace, heap);
    if (rc != eVKL_OK)
        return Failed(trace,
                      "CVKLEnvelopedData::SetAlgorithmInfo - CVKLASN1EncDecOSS::SetOpenType() Error",
                      rc);
    id->bit_mask |= TVKLAlgorithmIdentifier::parameters_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLEnvelopedData::SetAlgorithmParms(void* algorithmIdentifier,
                                                   EVKLEncryptAlg* outAlg,
                                                   TVKLEncryptParms* outParms, CVKLTrace* trace,
                                                   CVKLHeap*) {
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::SetAlgorithmParms - CVKLASN1Svc::Init() Error",
                      eVKL_NotInitialized);
    auto* id = static_cast<TVKLAlgorithmIdentifier*>(algorithmIdentifier);
    if (id == nullptr || outAlg == nullptr || outParms == nullptr) return eVKL_InvalidArgument;
    if (SameOid(id->algorithm, VKLASN_rsaOAEPEncryptionSET)) {
        *outAlg = eEncrAlg_PKCS_RSAPublicSET;
        outParms->m_uModulusBits = 1024;
        return eVKL_OK;
    }
    if (!SameOid(id->algorithm, VKLASN_id_desCBC))
        return Failed(trace,
                      "CVKLEnvelopedData::SetAlgorithmParms - Algorithm OID Not Supported Error",
                      eVKL_AlgorithmNotSupported);
    if (!(id->bit_mask & TVKLAlgorithmIdentifier::parameters_present) ||
        id->parameters.encoded == nullptr)
        return Failed(trace,
                      "CVKLEnvelopedData::SetAlgorithmParms - CVKLASN1EncDecOSS::GetOpenType() Error",
                      eVKL_DecodeFailed);
    CVKLHeap scratch(256);
    void* value = nullptr;
    EVKLErrorCode rc = coder.DecodeFitted(eVKLPdu_CBC8Parameter, id->parameters.encoded,
                                          id->parameters.length, &value, trace, &scratch);
    if (rc != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::SetAlgorithmParms - CVKLASN1Svc::Decode() Error",
                      rc);
    *outAlg = eEncrAlg_DES_CBC_IV8;
    std::memcpy(outParms->m_IV, static_cast<TVKLOctets*>(value)->value, 8);
    return eVKL_OK;
}

// ---- the enveloping and decryption cores

EVKLErrorCode CVKLEnvelopedData::Seal(TVKLEnvelopedData* env, void* contentType,
                                      CVKLX509Certificate* recipient, CVKLItem* content,
                                      EOAEP_BC_Type bc, CVKLItem* hashed, CVKLItem* extra,
                                      unsigned oaepFlags, const Texts& texts, CVKLTrace* trace,
                                      CVKLHeap* heap) {
    const EVKLErrorCode code = texts.code;
    if (env == nullptr || contentType == nullptr || recipient == nullptr || content == nullptr ||
        heap == nullptr || m_pLibrary == nullptr || m_pSource == nullptr)
        return code;
    env->version = 1;
    TVKLEncryptedContentInfo& info = env->encryptedContentInfo;
    info.bit_mask &= ~TVKLEncryptedContentInfo::encryptedContent_present;

    auto* node = static_cast<TVKLRecipientInfos*>(static_cast<void*>(
        heap->MemAlloc(sizeof(TVKLRecipientInfos))));
    if (node == nullptr) return code;
    std::memset(node, 0, sizeof *node);
    TVKLRecipientInfo& ri = node->value;
    if (CVKLX500Name::CopyName(&ri.issuerAndSerialNumber.issuer,
                               recipient->GetIssuerNameStructure(), trace, heap) != eVKL_OK ||
        !CopyBytes(*recipient->GetSerialNumber(), ri.issuerAndSerialNumber.serialNumber, heap))
        return code;
    if (SetAlgorithmInfo(&ri.keyEncryptionAlgorithm, m_eKeyAlg, nullptr, trace, heap) != eVKL_OK)
        return Failed(trace, texts.setAlgorithm, code);
    node->next = env->recipientInfos;
    env->recipientInfos = node;

    CVKLKey* generated = nullptr;
    if (m_pLibrary->GenerateKeys(eKeyGenAlg_DES, nullptr, &generated, nullptr, m_pSource, trace,
                                 heap) != eVKL_OK ||
        generated == nullptr)
        return Failed(trace, texts.generate, code);
    std::unique_ptr<CVKLKey> k(generated);
    CVKLItem raw;
    if (k->GetRawKey(&raw) != eVKL_OK) return Failed(trace, texts.generate, code);

    TVKLEncryptParms contentParms{};
    if (m_pSource->GetEntropy(contentParms.m_IV, 8, trace) != eVKL_OK)
        return Failed(trace, texts.data, code);

    CVKLOAEP oaep;
    CVKLItem block;
    if (oaep.OAEP(&block, bc, &raw, hashed, extra, oaepFlags, trace, heap) != eVKL_OK)
        return Failed(trace, texts.oaep, code);

    TVKLEncryptParms keyParms{};
    keyParms.m_uModulusBits = 1024;
    std::unique_ptr<CVKLKey> recipientKey(m_pLibrary->ImportKey(
        const_cast<CVKLItem*>(recipient->GetSubjectPublicKeyInfo()), trace, heap));
    CVKLItem encryptedKey;
    if (recipientKey == nullptr ||
        m_pLibrary->Encrypt(m_eKeyAlg, &keyParms, recipientKey.get(), m_pSource, &encryptedKey,
                            &block, trace, heap) != eVKL_OK ||
        encryptedKey.GetLength() > 128)
        return Failed(trace, texts.encryptKey, code);
    if (!CopyBytes(encryptedKey, ri.encryptedKey, heap)) return code;

    if (CVKLObjectID::CopyObjectID(&info.contentType, contentType, trace, heap) != eVKL_OK)
        return code;
    if (SetAlgorithmInfo(&info.contentEncryptionAlgorithm, m_eContentAlg, &contentParms, trace,
                         heap) != eVKL_OK)
        return Failed(trace, texts.setAlgorithm, code);
    CVKLItem cipher;
    if (m_pLibrary->Encrypt(m_eContentAlg, &contentParms, k.get(), m_pSource, &cipher, content,
                            trace, heap) != eVKL_OK ||
        !CopyBytes(cipher, info.encryptedContent, heap))
        return Failed(trace, texts.data, code);
    info.bit_mask |= TVKLEncryptedContentInfo::encryptedContent_present;
    return eVKL_OK;
}

EVKLErrorCode CVKLEnvelopedData::Open(TVKLEnvelopedData* env, CVKLKey* privateKey,
                                      CVKLItem* outContent, CVKLItem* outHash,
                                      CVKLItem* outExtra, const Texts& texts, CVKLTrace* trace,
                                      CVKLHeap* heap) {
    const EVKLErrorCode code = texts.code;
    if (env == nullptr || outContent == nullptr || m_pLibrary == nullptr) return code;
    if (env->version != 1) return Failed(trace, texts.version, code);
    if (env->recipientInfos == nullptr || env->recipientInfos->value.version != 0)
        return Failed(trace, texts.riVersion, code);
    TVKLRecipientInfo& ri = env->recipientInfos->value;
    EVKLEncryptAlg keyAlg{};
    TVKLEncryptParms keyParms{};
    CVKLItem encryptedKey(ri.encryptedKey.value, ri.encryptedKey.length), block;
    if (SetAlgorithmParms(&ri.keyEncryptionAlgorithm, &keyAlg, &keyParms, trace, heap) !=
            eVKL_OK ||
        ri.encryptedKey.value == nullptr ||
        m_pLibrary->Decrypt(m_eKeyAlg, &keyParms, privateKey, m_pSource, &block, &encryptedKey,
                            trace, heap) != eVKL_OK)
        return Failed(trace, texts.encryptKey, code);

    CVKLOAEP oaep;
    CVKLItem rawKey;
    CVKLItem ignoredHash, ignoredExtra;
    if (oaep.DeOAEP(&block, eOAEP_BC_0, &rawKey, outHash ? outHash : &ignoredHash,
                    outExtra ? outExtra : &ignoredExtra, 0, trace, heap) != eVKL_OK)
        return Failed(trace, texts.oaep, code);

    TVKLEncryptedContentInfo& info = env->encryptedContentInfo;
    EVKLEncryptAlg contentAlg{};
    TVKLEncryptParms contentParms{};
    if (!(info.bit_mask & TVKLEncryptedContentInfo::encryptedContent_present) ||
        info.encryptedContent.value == nullptr ||
        SetAlgorithmParms(&info.contentEncryptionAlgorithm, &contentAlg, &contentParms, trace,
                          heap) != eVKL_OK)
        return Failed(trace, texts.data, code);
    std::unique_ptr<CVKLKey> k(m_pLibrary->ImportKey(&rawKey, trace, heap));
    CVKLItem cipher(info.encryptedContent.value, info.encryptedContent.length);
    if (k == nullptr || m_pLibrary->Decrypt(m_eContentAlg, &contentParms, k.get(), m_pSource,
                                            outContent, &cipher, trace, heap) != eVKL_OK)
        return Failed(trace, texts.data, code);
    return eVKL_OK;
}

// ---- the operations

EVKLErrorCode CVKLEnvelopedData::Envelop(void* env, void* contentType,
                                         CVKLX509Certificate* recipient, CVKLItem* t, unsigned,
                                         CVKLTrace* trace, CVKLHeap* heap) {
    return Seal(static_cast<TVKLEnvelopedData*>(env), contentType, recipient, t, eOAEP_BC_0,
                nullptr, nullptr, 1, kEnvelop, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::DeEnvelop(void* env, void*, CVKLKey* privateKey, CVKLItem* outT,
                                           unsigned, CVKLTrace* trace, CVKLHeap* heap) {
    return Open(static_cast<TVKLEnvelopedData*>(env), privateKey, outT, nullptr, nullptr,
                kDeEnvelop, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::EX(void* env, void* contentType, void* linkContentType,
                                    CVKLX509Certificate* recipient, CVKLItem* t, CVKLItem* p,
                                    CVKLItem* extra, EOAEP_BC_Type bc, unsigned,
                                    CVKLTrace* trace, CVKLHeap* heap) {
    CVKLLinkedData link(m_pLibrary, m_pSource, eHashAlg_SHA1, nullptr);
    CVKLItem linked;
    if (link.Link(&linked, t, p, linkContentType, 0, trace, heap) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::EX - CVKLLinkedData::Link(Data, Extra) Error",
                      eVKL_EXFailed);
    return Seal(static_cast<TVKLEnvelopedData*>(env), contentType, recipient, &linked, bc,
                nullptr, extra, 5, kEX, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::DeEX(void* env, void*, void* linkContentType,
                                      CVKLKey* privateKey, CVKLItem* outT, CVKLItem* p,
                                      CVKLItem* outExtra, EOAEP_BC_Type, unsigned,
                                      CVKLTrace* trace, CVKLHeap* heap) {
    CVKLItem linked;
    EVKLErrorCode rc = Open(static_cast<TVKLEnvelopedData*>(env), privateKey, &linked, nullptr,
                            outExtra, kDeEX, trace, heap);
    if (rc != eVKL_OK) return rc;
    FirstValue(linked);
    CVKLLinkedData link(m_pLibrary, m_pSource, eHashAlg_SHA1, nullptr);
    if (link.DeLink(outT, &linked, p, linkContentType, 0, trace, heap) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::DeEX - CVKLLinkedData::DeLink() of Data Error",
                      eVKL_DeEXFailed);
    return eVKL_OK;
}

EVKLErrorCode CVKLEnvelopedData::EXH(void* env, void* contentType, void* linkContentType,
                                     CVKLX509Certificate* recipient, CVKLItem* t, CVKLItem* p,
                                     CVKLItem* extra, EOAEP_BC_Type bc, unsigned,
                                     CVKLTrace* trace, CVKLHeap* heap) {
    CVKLLinkedData link(m_pLibrary, m_pSource, eHashAlg_SHA1, nullptr);
    CVKLItem linked, hash;
    if (link.Link(&linked, t, p, linkContentType, 0, trace, heap) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::EXH - CVKLLinkedData::Link(Data, Extra) Error",
                      eVKL_EXHFailed);
    if (m_pLibrary == nullptr ||
        m_pLibrary->Hash(m_eHashAlg, nullptr, nullptr, m_pSource, &hash, t, trace, heap) !=
            eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::EXH - CVKLCryptoLibrary::Hash(Data) Error",
                      eVKL_EXHFailed);
    return Seal(static_cast<TVKLEnvelopedData*>(env), contentType, recipient, &linked, bc, &hash,
                extra, 7, kEXH, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::DeEXH(void* env, void*, void* linkContentType,
                                       CVKLKey* privateKey, CVKLItem* outT, CVKLItem* p,
                                       CVKLItem* outExtra, EOAEP_BC_Type, unsigned,
                                       CVKLTrace* trace, CVKLHeap* heap) {
    CVKLItem linked, carried, hash;
    EVKLErrorCode rc = Open(static_cast<TVKLEnvelopedData*>(env), privateKey, &linked, &carried,
                            outExtra, kDeEXH, trace, heap);
    if (rc != eVKL_OK) return rc;
    FirstValue(linked);
    CVKLLinkedData link(m_pLibrary, m_pSource, eHashAlg_SHA1, nullptr);
    if (link.DeLink(outT, &linked, p, linkContentType, 0, trace, heap) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::DeEXH - CVKLLinkedData::DeLink(Data, Extra) Error",
                      eVKL_DeEXHFailed);
    // A block without hash fails too: EXH always sends one.
    if (m_pLibrary->Hash(m_eHashAlg, nullptr, nullptr, m_pSource, &hash, outT, trace, heap) !=
            eVKL_OK ||
        carried.IsEqual(&hash) <= 0)
        return Failed(trace, "CVKLEnvelopedData::DeEXH - Hash Mismatch Error", eVKL_DeEXHFailed);
    return eVKL_OK;
}

EVKLErrorCode CVKLEnvelopedData::SignedExtra(
    const char* op, void* env, void* soContentType, void* contentType,
    CVKLX509Certificate* recipient, CVKLKey* signerKey, CVKLKey* rawSignatureKey,
    CVKLX509Certificate* signerCertificate, CVKLOList* certificates, CVKLOList* crls,
    CVKLItem* t, CVKLItem* p, CVKLItem* extra, EOAEP_BC_Type bc, unsigned soFlags,
    unsigned signerFlags, const Texts& texts, CVKLTrace* trace, CVKLHeap* heap) {
    const bool raw = rawSignatureKey != nullptr;
    auto fail = [&](const char* what) {
        if (what != nullptr) {
            std::string line = std::string("CVKLEnvelopedData::") + op + " - " + what;
            VKLTraceError(trace, line.c_str());
        }
        return eVKL_EncXFailed;
    };
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK) return fail("CVKLASN1Svc::Init() Error");
    if (t == nullptr || p == nullptr || heap == nullptr) return eVKL_EncXFailed;
    TVKLContentTBEncS s{};
    CVKLItem signedPart;
    if (CVKLASN1EncDecOSS::SetOpenType(&s.t, 0, t, trace, heap) != eVKL_OK ||
        CVKLASN1EncDecOSS::SetOpenType(&s.p, 0, p, trace, heap) != eVKL_OK ||
        coder.Encode(eVKLPdu_ContentTBEncS, &s, &signedPart, trace, nullptr) != eVKL_OK)
        return fail(raw ? nullptr : "CVKLASN1Svc::Encode(ContentTBEncS) Error");

    TVKLContentTBEncX x{};
    CVKLSignedData so(m_pLibrary, m_pSource, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                      eProtocolSET);
    if (so.InitSignOnly(&x.so, soContentType, &signedPart, certificates, crls, soFlags, trace,
                        heap) != eVKL_OK)
        return fail(raw ? "CVKLSignedData::InitSignOnly(ContentTBEncX) Error"
                        : "CVKLSignedData::InitSignOnly(Data, Extra) Error");
    if (so.AddSigner(&x.so, signerCertificate, signerKey, 0, signerFlags, trace, heap) != eVKL_OK)
        return fail(raw ? "CVKLSignedData::AddSigner(ContentTBEncX) 1 Error"
                        : "CVKLSignedData::AddSigner(Data, Extra) Error");
    if (raw && so.AddSigner(&x.so, nullptr, rawSignatureKey, 0, CVKLSignedData::eFlagEmptyIssuer,
                            trace, heap) != eVKL_OK)
        return fail("CVKLSignedData::AddSigner(ContentTBEncX) 2 Error");
    CVKLItem content;
    if (CVKLASN1EncDecOSS::SetOpenType(&x.t, 0, t, trace, heap) != eVKL_OK ||
        coder.Encode(eVKLPdu_ContentTBEncX, &x, &content, trace, nullptr) != eVKL_OK)
        return fail("CVKLASN1Svc::Encode(Data, SO) Error");
    return Seal(static_cast<TVKLEnvelopedData*>(env), contentType, recipient, &content, bc,
                nullptr, extra, 5, texts, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::EncX(void* env, void* soContentType, void* contentType,
                                      CVKLX509Certificate* recipient, CVKLKey* signerKey,
                                      CVKLX509Certificate* signerCertificate,
                                      CVKLOList* certificates, CVKLOList* crls, CVKLItem* t,
                                      CVKLItem* p, CVKLItem* extra, EOAEP_BC_Type bc,
                                      unsigned soFlags, unsigned signerFlags, unsigned,
                                      CVKLTrace* trace, CVKLHeap* heap) {
    return SignedExtra("EncX", env, soContentType, contentType, recipient, signerKey, nullptr,
                       signerCertificate, certificates, crls, t, p, extra, bc, soFlags,
                       signerFlags, kEncX, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::EncXWithRawSig(
    void* env, void* soContentType, void* contentType, CVKLX509Certificate* recipient,
    CVKLKey* signerKey, CVKLKey* rawSignatureKey, CVKLX509Certificate* signerCertificate,
    CVKLOList* certificates, CVKLOList* crls, CVKLItem* t, CVKLItem* p, CVKLItem* extra,
    EOAEP_BC_Type bc, unsigned soFlags, unsigned signerFlags, unsigned, CVKLTrace* trace,
    CVKLHeap* heap) {
    if (rawSignatureKey == nullptr) return eVKL_EncXFailed;
    return SignedExtra("EncXWithRawSig", env, soContentType, contentType, recipient, signerKey,
                       rawSignatureKey, signerCertificate, certificates, crls, t, p, extra, bc,
                       soFlags, signerFlags, kEncXRaw, trace, heap);
}

EVKLErrorCode CVKLEnvelopedData::DeEncX(void* env, void*, void*, unsigned short,
                                        CVKLCertDataStore*, CVKLCRLDataStore*, CVKLTRDataStore*,
                                        CVKLKey* privateKey, CVKLItem* outT, CVKLItem*,
                                        CVKLItem* outExtra, EOAEP_BC_Type, unsigned, unsigned,
                                        CVKLTrace* trace, CVKLHeap* heap) {
    CVKLASN1EncDecOSS coder;
    if (coder.Init(nullptr) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::DeEncX - CVKLASN1Svc::Init() Error",
                      eVKL_DeEncXFailed);
    CVKLItem content;
    EVKLErrorCode rc = Open(static_cast<TVKLEnvelopedData*>(env), privateKey, &content, nullptr,
                            outExtra, kDeEncX, trace, heap);
    if (rc != eVKL_OK) return rc;
    FirstValue(content);
    void* value = nullptr;
    if (outT == nullptr ||
        coder.DecodeFitted(eVKLPdu_ContentTBEncX, content.GetBuffer(), content.GetLength(),
                           &value, trace, &m_Heap) != eVKL_OK)
        return Failed(trace, "CVKLEnvelopedData::DeEncX - CVKLASN1Svc::Decode(ContentTBEncX) Error",
                      eVKL_DeEncXFailed);
    auto* x = static_cast<TVKLContentTBEncX*>(value);
    outT->Init(x->t.encoded, x->t.length);
    m_pSignedData = &x->so;
    return eVKL_OK;
}
