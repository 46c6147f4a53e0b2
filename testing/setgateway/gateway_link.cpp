// The 52/53 framing of the gateway connection, and the test PKI's gateway identity.
#include "gateway_link.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "jlt_msg.h"

namespace setgateway {

int ReadRequest(JwTalkingSocket& socket, int timeout_seconds, Request& request) {
    request = Request{};
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    const int read = socket.nReadIPC(&bytes, &length, timeout_seconds);
    const std::unique_ptr<unsigned char[]> owned(bytes);
    if (read != JwTalkingSocket::kReadDone) return read;
    try {
        CMessage message(pstVersion1);
        message.vRead(reinterpret_cast<const char*>(bytes), length);
        request.type = message.GetMessageA();
        const auto sub = [&](unsigned number) {
            const SubMessage* part = message.pstGetSubMessage(number);
            return part && part->pcData ? std::string(part->pcData.get(), part->ulDataLen)
                                        : std::string();
        };
        request.set_message = sub(1);
        request.bin = sub(10);
        request.frame.assign(reinterpret_cast<const char*>(bytes), length);
    } catch (const std::exception&) {
        request = Request{};
    }
    return request.type ? JwTalkingSocket::kReadDone : JwTalkingSocket::kReadError;
}

bool WriteAnswer(JwTalkingSocket& socket, std::span<const std::uint8_t> set_message) {
    CMessage answer(53, pstVersion1);
    if (!answer.bSetSubMessage(1, reinterpret_cast<const char*>(set_message.data()),
                               set_message.size()))
        return false;
    std::string frame(answer.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    answer.vWrite(frame.data(), length);
    return socket.bWriteIPC(frame.data(), length);
}

namespace {

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

}  // namespace

bool ReadPrivateKey(const std::string& path, std::vector<std::uint8_t>& der) {
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        EVP_PKEY2PKCS8(key.get()), PKCS8_PRIV_KEY_INFO_free);
    unsigned char* bytes = nullptr;
    const int size = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &bytes) : 0;
    if (size <= 0) return false;
    der.assign(bytes, bytes + size);
    OPENSSL_clear_free(bytes, static_cast<std::size_t>(size));
    return true;
}

bool LoadIdentity(const std::string& pki_dir, setkit::GatewayIdentity& identity,
                  std::string& error) {
    identity = setkit::GatewayIdentity{};
    const std::string dir = pki_dir.empty() || pki_dir.back() == '/' ? pki_dir : pki_dir + "/";
    const auto certificate = [&](const char* name, std::vector<std::vector<std::uint8_t>>& into) {
        into.emplace_back();
        if (ReadFile(dir + name + ".der", into.back())) return true;
        error = dir + name + ".der: not readable";
        return false;
    };
    if (!ReadPrivateKey(dir + "gateway.key", identity.signature_key)) {
        error = dir + "gateway.key: not a private key";
        return false;
    }
    identity.exchange_key = identity.signature_key;
    if (!certificate("gateway", identity.certificates) || !certificate("pca", identity.certificates))
        return false;
    identity.exchange_certificate = identity.certificates.front();
    for (const char* ca : {"root", "bca", "gca", "pca", "mca", "cca"})
        if (!certificate(ca, identity.trust)) return false;
    return certificate("merchant42x", identity.merchants);
}

}  // namespace setgateway
