#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "memory_stores.h"
#include "recording_trace.h"
#include "run_program.h"
#include "svc/enveloped_data.h"
#include "svc/signed_data.h"
#include "win32/clock.h"

namespace {

const std::string kPki = SETPKI_DIR "/";

std::string Der(unsigned char tag, const std::string& content) {
    std::string out(1, static_cast<char>(tag));
    if (content.size() < 0x80) {
        out += static_cast<char>(content.size());
    } else {
        out += '\x81';
        out += static_cast<char>(content.size());
    }
    return out + content;
}

class Envelopes : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/envelopesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        win32::clock::use_manual({2030, 6, 1, 12, 0, 0, 6});
        gateway = Load("gateway");
        merchant = Load("merchant");
        gatewayKey = PrivateKey("gateway");
        merchantKey = PrivateKey("merchant");
        t = Der(0x04, "the content to keep secret, not a multiple of eight");
        p = Der(0x04, "the extra party's part");
    }
    void TearDown() override {
        win32::clock::use_real();
        std::filesystem::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::unique_ptr<CVKLSETCertificate> Load(const std::string& name) {
        auto cert = std::make_unique<CVKLSETCertificate>();
        CVKLItem der = Item(ReadFile(kPki + name + ".der"));
        EXPECT_EQ(cert->PutDEREncoded(&der, nullptr), eVKL_OK);
        return cert;
    }
    std::unique_ptr<CVKLKey> PrivateKey(const std::string& name) {
        EXPECT_EQ(RunProgram({"openssl", "pkey", "-in", kPki + name + ".key", "-outform", "DER",
                              "-out", Path(name + ".key.der")}),
                  0);
        CVKLItem bytes = Item(ReadFile(Path(name + ".key.der")));
        return std::unique_ptr<CVKLKey>(library.ImportKey(&bytes, nullptr, nullptr));
    }
    TVKLEnvelopedData* NewEnvelope() {
        auto* env = static_cast<TVKLEnvelopedData*>(static_cast<void*>(heap.MemAlloc(sizeof(TVKLEnvelopedData))));
        std::memset(env, 0, sizeof *env);
        return env;
    }
    std::string Encode(TVKLEnvelopedData* env) {
        CVKLASN1EncDecOSS coder;
        coder.Init(nullptr);
        CVKLItem der;
        EXPECT_EQ(coder.Encode(eVKLPdu_EnvelopedData, env, &der, &trace, nullptr), eVKL_OK);
        return Text(der);
    }
    // The 103 bytes of the first recipient's block, opened with the key.
    std::string Block(TVKLEnvelopedData* env, CVKLKey* key) {
        TVKLEncryptParms parms{};
        parms.m_uModulusBits = 1024;
        CVKLItem in(env->recipientInfos->value.encryptedKey.value,
                    env->recipientInfos->value.encryptedKey.length),
            out;
        EXPECT_EQ(library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, key, &entropy, &out, &in,
                                  &trace, &heap),
                  eVKL_OK);
        return Text(out);
    }

    std::string dir, t, p;
    CVKLBSAFECryptoLibrary library;
    TestEntropy entropy;
    CVKLEnvelopedData sender{&library, &entropy, eEncrAlg_DES_CBC_IV8,
                             eEncrAlg_PKCS_RSAPublicSET, eHashAlg_SHA1,
                             eSignAlg_SHA1WithRSAEncryption};
    CVKLEnvelopedData receiver{&library, &entropy, eEncrAlg_DES_CBC_IV8,
                               eEncrAlg_PKCS_RSAPrivateSET, eHashAlg_SHA1,
                               eSignAlg_SHA1WithRSAEncryption};
    std::unique_ptr<CVKLSETCertificate> gateway, merchant;
    std::unique_ptr<CVKLKey> gatewayKey, merchantKey;
    CVKLHeap heap;
    RecordingTrace trace;
};

TEST_F(Envelopes, OpensslOpensEachLayerOfOurEnvelope) {
    TVKLEnvelopedData* env = NewEnvelope();
    CVKLItem content = Item(t);
    ASSERT_EQ(sender.Envelop(env, const_cast<TVKLOID*>(&VKLASN_data), gateway.get(), &content, 0,
                             &trace, &heap),
              eVKL_OK);
    const TVKLRecipientInfo& ri = env->recipientInfos->value;
    ASSERT_EQ(ri.encryptedKey.length, 128u);
    WriteFile(Path("env.der"), Encode(env));
    std::string parsed;
    ASSERT_EQ(RunProgram({"openssl", "asn1parse", "-inform", "DER", "-in", Path("env.der")},
                         &parsed),
              0);
    // EnvelopedData version 1, RecipientInfo version 0, then the algorithms and the vector.
    std::size_t at = 0;
    for (const char* expected : {"INTEGER           :01", "INTEGER           :00",
                                 "rsaOAEPEncryptionSET", "des-cbc", "l=   8 prim: OCTET STRING"}) {
        std::size_t found = parsed.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << "\n" << parsed;
        at = found;
    }

    WriteFile(Path("ek.bin"), std::string(reinterpret_cast<char*>(ri.encryptedKey.value), 128));
    ASSERT_EQ(RunProgram({"openssl", "pkeyutl", "-decrypt", "-inkey", kPki + "gateway.key",
                          "-pkeyopt", "rsa_padding_mode:none", "-in", Path("ek.bin"), "-out",
                          Path("block.bin")}),
              0);
    std::string rawBlock = ReadFile(Path("block.bin"));
    ASSERT_EQ(rawBlock.size(), 128u);
    EXPECT_EQ(rawBlock[0], '\0');

    CVKLOAEP oaep;
    CVKLItem block = Item(Block(env, gatewayKey.get())), key;
    ASSERT_EQ(oaep.DeOAEP(&block, eOAEP_BC_0, &key, nullptr, nullptr, 0, &trace, &heap), eVKL_OK);
    EVKLEncryptAlg alg{};
    TVKLEncryptParms parms{};
    ASSERT_EQ(CVKLEnvelopedData::SetAlgorithmParms(
                  &env->encryptedContentInfo.contentEncryptionAlgorithm, &alg, &parms, &trace,
                  &heap),
              eVKL_OK);
    const TVKLOctets& cipher = env->encryptedContentInfo.encryptedContent;
    WriteFile(Path("content.bin"), std::string(reinterpret_cast<char*>(cipher.value), cipher.length));
    ASSERT_EQ(RunProgram({"openssl", "enc", "-d", "-des-cbc", "-provider", "legacy", "-provider",
                          "default", "-K", Hex(key), "-iv", Hex(parms.m_IV, 8), "-in",
                          Path("content.bin"), "-out", Path("plain.bin")}),
              0);
    EXPECT_EQ(ReadFile(Path("plain.bin")), t);

    CVKLItem out;
    ASSERT_EQ(receiver.DeEnvelop(env, nullptr, gatewayKey.get(), &out, 0, &trace, &heap), eVKL_OK);
    std::string opened = Text(out);
    ASSERT_GT(opened.size(), t.size());
    std::size_t pad = opened.size() - t.size();
    EXPECT_GE(pad, 1u);
    EXPECT_LE(pad, 8u);
    EXPECT_EQ(opened.substr(0, t.size()), t);
    EXPECT_EQ(opened.back(), static_cast<char>(pad));
}

TEST_F(Envelopes, ExtraEncryptionCarriesTheExtraDataAndLinksP) {
    std::string extraText = "BIN 654321 and more";
    CVKLItem content = Item(t), part = Item(p), extra = Item(extraText), out, outExtra;
    TVKLEnvelopedData* env = NewEnvelope();
    ASSERT_EQ(sender.EX(env, const_cast<TVKLOID*>(&VKLASN_data), const_cast<TVKLOID*>(&VKLASN_data),
                        gateway.get(), &content, &part, &extra, eOAEP_BC_3, 0, &trace, &heap),
              eVKL_OK);
    ASSERT_EQ(receiver.DeEX(env, nullptr, const_cast<TVKLOID*>(&VKLASN_data), gatewayKey.get(),
                            &out, &part, &outExtra, eOAEP_BC_0, 0, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(out), t);
    ASSERT_EQ(outExtra.GetLength(), 94u);
    EXPECT_EQ(Text(outExtra), extraText + std::string(94 - extraText.size(), '\0'));

    CVKLItem otherP = Item(Der(0x04, "somebody else's part"));
    EXPECT_EQ(receiver.DeEX(env, nullptr, const_cast<TVKLOID*>(&VKLASN_data), gatewayKey.get(),
                            &out, &otherP, &outExtra, eOAEP_BC_0, 0, &trace, &heap),
              eVKL_DeEXFailed);
    EXPECT_TRUE(trace.Has("CVKLEnvelopedData::DeEX - CVKLLinkedData::DeLink() of Data Error"));
}

TEST_F(Envelopes, TheHashInTheBlockMustBeThatOfT) {
    CVKLItem content = Item(t), part = Item(p), extra = Item("x"), out, outExtra;
    TVKLEnvelopedData* env = NewEnvelope();
    ASSERT_EQ(sender.EXH(env, const_cast<TVKLOID*>(&VKLASN_data),
                         const_cast<TVKLOID*>(&VKLASN_data), gateway.get(), &content, &part,
                         &extra, eOAEP_BC_1, 0, &trace, &heap),
              eVKL_OK);
    auto deEXH = [&] {
        return receiver.DeEXH(env, nullptr, const_cast<TVKLOID*>(&VKLASN_data), gatewayKey.get(),
                              &out, &part, &outExtra, eOAEP_BC_0, 0, &trace, &heap);
    };
    ASSERT_EQ(deEXH(), eVKL_OK);
    EXPECT_EQ(Text(out), t);
    EXPECT_EQ(outExtra.GetLength(), 103u - 29u);

    // The same key with another hash in a new block.
    CVKLOAEP oaep;
    CVKLItem block = Item(Block(env, gatewayKey.get())), key, hash, carriedExtra;
    ASSERT_EQ(oaep.DeOAEP(&block, eOAEP_BC_0, &key, &hash, &carriedExtra, 0, &trace, &heap),
              eVKL_OK);
    std::string wrong = Text(hash);
    wrong[0] = static_cast<char>(wrong[0] ^ 1);
    CVKLItem wrongHash = Item(wrong), newBlock, encrypted;
    ASSERT_EQ(oaep.OAEP(&newBlock, eOAEP_BC_1, &key, &wrongHash, &carriedExtra, 7, &trace, &heap),
              eVKL_OK);
    std::unique_ptr<CVKLKey> publicKey(
        library.ImportKey(const_cast<CVKLItem*>(gateway->GetSubjectPublicKeyInfo()), nullptr,
                          nullptr));
    TVKLEncryptParms parms{};
    parms.m_uModulusBits = 1024;
    ASSERT_EQ(library.Encrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, publicKey.get(), &entropy,
                              &encrypted, &newBlock, &trace, &heap),
              eVKL_OK);
    std::memcpy(env->recipientInfos->value.encryptedKey.value, encrypted.GetBuffer(), 128);
    EXPECT_EQ(deEXH(), eVKL_DeEXHFailed);
}

TEST_F(Envelopes, OnlyTheNewestRecipientCanOpen) {
    TVKLEnvelopedData* env = NewEnvelope();
    CVKLItem content = Item(t), out;
    ASSERT_EQ(sender.Envelop(env, const_cast<TVKLOID*>(&VKLASN_data), merchant.get(), &content, 0,
                             &trace, &heap),
              eVKL_OK);
    ASSERT_EQ(sender.Envelop(env, const_cast<TVKLOID*>(&VKLASN_data), gateway.get(), &content, 0,
                             &trace, &heap),
              eVKL_OK);
    TVKLRecipientInfos* newer = env->recipientInfos;
    ASSERT_NE(newer->next, nullptr);
    EXPECT_EQ(newer->next->next, nullptr);
    EXPECT_EQ(newer->value.issuerAndSerialNumber.serialNumber.value[0], 0x09);
    ASSERT_EQ(receiver.DeEnvelop(env, nullptr, gatewayKey.get(), &out, 0, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Text(out).substr(0, t.size()), t);
    // The older recipient's key no longer opens the content.
    env->recipientInfos = newer->next;
    EVKLErrorCode rc = receiver.DeEnvelop(env, nullptr, merchantKey.get(), &out, 0, &trace, &heap);
    EXPECT_TRUE(rc != eVKL_OK || Text(out).substr(0, t.size()) != t);
}

TEST_F(Envelopes, TheBlockLayout) {
    CVKLOAEP oaep;
    CVKLItem key = Item("12345678"), hash = Item(std::string(20, 'h')), extra = Item("xy"), block;
    ASSERT_EQ(oaep.OAEP(&block, static_cast<EOAEP_BC_Type>(7), &key, &hash, &extra, 7, &trace,
                        &heap),
              eVKL_OK);
    std::string b = Text(block);
    ASSERT_EQ(b.size(), 103u);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x80);
    EXPECT_EQ(b.substr(1, 8), "12345678");
    EXPECT_EQ(b.substr(9, 20), std::string(20, 'h'));
    EXPECT_EQ(b.substr(29, 3), std::string("xy") + '\0');
    // Type 0 says no extra data: none is read even if present.
    CVKLItem outKey, outHash, outExtra;
    ASSERT_EQ(oaep.DeOAEP(&block, eOAEP_BC_0, &outKey, &outHash, &outExtra, 0, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(outHash), std::string(20, 'h'));
    EXPECT_EQ(outExtra.GetLength(), 0u);
    // Too much extra data does not fit.
    CVKLItem big = Item(std::string(75, 'e'));
    EXPECT_EQ(oaep.OAEP(&block, eOAEP_BC_1, &key, &hash, &big, 7, &trace, &heap),
              eVKL_CheckFailed);
    // Only blocks of 103 bytes are read.
    for (unsigned length : {0u, 9u, 102u, 104u}) {
        CVKLItem shortBlock = Item(std::string(length, '\x01'));
        EXPECT_EQ(oaep.DeOAEP(&shortBlock, eOAEP_BC_0, &outKey, &outHash, &outExtra, 0, &trace,
                              &heap),
                  eVKL_CheckFailed)
            << length;
    }
    TVKLAlgorithmIdentifier id{};
    EXPECT_EQ(CVKLEnvelopedData::SetAlgorithmInfo(&id, static_cast<EVKLEncryptAlg>(1), nullptr,
                                                  &trace, &heap),
              eVKL_AlgorithmNotSupported);
}

TEST_F(Envelopes, SignedExtraEncryptionSignsTAndP) {
    CVKLOList chain;
    std::vector<std::unique_ptr<CVKLSETCertificate>> owned;
    for (const char* n : {"merchant", "mca", "gca", "bca", "root"}) {
        owned.push_back(Load(n));
        chain.AddLast(owned.back().get());
    }
    memstore::CertStore certs;
    memstore::TRStore trusted;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    CVKLSETCertificate* root = owned.back().get();
    CVKLItem thumb, digest;
    ASSERT_EQ(root->GetThumb(&library, &thumb, nullptr), eVKL_OK);
    ASSERT_EQ(root->GetDDPublicKey(&library, &digest, nullptr), eVKL_OK);
    trusted.entries.push_back({static_cast<char*>(*root->GetIssuerName()),
                               memstore::Bytes(root->GetSerialNumber()), memstore::Bytes(&thumb),
                               memstore::Bytes(&digest),
                               memstore::Bytes(root->GetDDNextPublicKey())});
    CVKLCertFactory* factory = CVKLCertFactory::Instance();

    CVKLItem content = Item(t), part = Item(p), extra = Item("e"), out, outExtra;
    TVKLEnvelopedData* env = NewEnvelope();
    ASSERT_EQ(sender.EncX(env, const_cast<TVKLOID*>(&VKLASN_data),
                          const_cast<TVKLOID*>(&VKLASN_data), gateway.get(), merchantKey.get(),
                          merchant.get(), &chain, nullptr, &content, &part, &extra, eOAEP_BC_2, 0,
                          0, 0, &trace, &heap),
              eVKL_OK);
    ASSERT_EQ(receiver.DeEncX(env, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                              gatewayKey.get(), &out, &part, &outExtra, eOAEP_BC_0, 0, 0, &trace,
                              &heap),
              eVKL_OK);
    EXPECT_EQ(Text(out), t);
    ASSERT_NE(receiver.GetSignedData(), nullptr);

    // SO signs the DER of {t, p}.
    TVKLContentTBEncS s{};
    CVKLASN1EncDecOSS::SetOpenType(&s.t, 0, &content, nullptr, &heap);
    CVKLASN1EncDecOSS::SetOpenType(&s.p, 0, &part, nullptr, &heap);
    CVKLASN1EncDecOSS coder;
    coder.Init(nullptr);
    CVKLItem signedPart;
    ASSERT_EQ(coder.Encode(eVKLPdu_ContentTBEncS, &s, &signedPart, nullptr, nullptr), eVKL_OK);
    CVKLSignedData verifier(&library, &entropy, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                            eProtocolSET);
    EXPECT_EQ(verifier.VerifyOnly(receiver.GetSignedData(), CVKLSETCertificate::eMerchant,
                                  const_cast<TVKLOID*>(&VKLASN_data), &signedPart, &certs, &crls,
                                  &trusted, &bcis, factory, 0, &trace, &heap),
              eVKL_OK);

    // With a raw signature as well: two signer infos, one naming nobody.
    TVKLEnvelopedData* raw = NewEnvelope();
    ASSERT_EQ(sender.EncXWithRawSig(raw, const_cast<TVKLOID*>(&VKLASN_data),
                                    const_cast<TVKLOID*>(&VKLASN_data), gateway.get(),
                                    merchantKey.get(), gatewayKey.get(), merchant.get(), &chain,
                                    nullptr, &content, &part, &extra, eOAEP_BC_2, 0, 0, 0, &trace,
                                    &heap),
              eVKL_OK);
    ASSERT_EQ(receiver.DeEncX(raw, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                              gatewayKey.get(), &out, &part, &outExtra, eOAEP_BC_0, 0, 0, &trace,
                              &heap),
              eVKL_OK);
    int count = 0, anonymous = 0;
    for (auto* si = static_cast<TVKLSignedData*>(receiver.GetSignedData())->signerInfos;
         si != nullptr; si = si->next) {
        ++count;
        const auto& isn = si->value.issuerAndSerialNumber;
        anonymous += isn.issuer.rdnSequence == nullptr && isn.serialNumber.length == 1 &&
                     isn.serialNumber.value[0] == 0;
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(anonymous, 1);
    factory->Destroy();
}

}  // namespace
