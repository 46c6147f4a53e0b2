// Runs the secure-payment libraries as an application does: the installer's digest of an
// encryption string, then an entropy pool filled from this machine, a fresh RSA key pair and a
// SHA-1 signature of a file, which any peer can check with the public key written beside it.
//
//   securelib-driver ENCRYPTION-STRING [FILE]
//
// FILE defaults to order.txt, written with a sample order when missing. The public key goes to
// securelib.pub.der and the signature to FILE.sig; the private key stays in memory.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "frame/entropy.h"
#include "svc/pbe.h"

namespace {

class PrintTrace : public CVKLTrace {
public:
    PrintTrace() { SetTraceType(eTraceErrors); }
    FILE* GetTraceFile() override { return stdout; }
    TracePrint GetTracePrint() override { return &std::fprintf; }
    EVKLErrorCode TraceData(unsigned char*, unsigned length) override {
        std::printf("  trace: %u bytes\n", length);
        return eVKL_OK;
    }
    EVKLErrorCode TraceText(char* text) override {
        std::printf("  trace: %s\n", text);
        return eVKL_OK;
    }
    EVKLErrorCode TraceMessage(unsigned char*, unsigned length, EProtocolName,
                               CVKLMessage::EVKLMessage type) override {
        std::printf("  trace: message of type %d, %u bytes\n", static_cast<int>(type), length);
        return eVKL_OK;
    }
};

std::string Hex(const unsigned char* bytes, unsigned length) {
    std::string hex;
    char digits[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        hex += digits;
    }
    return hex;
}

bool WriteFile(const std::string& path, const unsigned char* bytes, unsigned length) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), length);
    return static_cast<bool>(out);
}

int Fail(const char* what, EVKLErrorCode code) {
    std::fprintf(stderr, "securelib-driver: %s failed with %d\n", what, static_cast<int>(code));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: securelib-driver ENCRYPTION-STRING [FILE]\n");
        return 2;
    }
    PrintTrace trace;
    CVKLBSAFECryptoLibrary library;

    // As the installer: the digest only, with a library whose pool is never filled.
    {
        const std::string secret = argv[1];
        CVKLPBEOp op(&library, reinterpret_cast<const unsigned char*>(secret.data()),
                     static_cast<unsigned>(secret.size()), &trace);
        unsigned char digest[16];
        unsigned length = 0;
        const EVKLErrorCode code = op.GetHashedPassword(digest, sizeof digest, &length);
        if (code != eVKL_OK || length != 16) return Fail("the digest", code);
        std::printf("encryption string digest (MD5): %s\n", Hex(digest, length).c_str());
    }

    std::printf("entropy pool: 256 bytes from this machine\n");
    EVKLErrorCode code = library.Init(&trace, 256, 0);
    if (code != eVKL_OK) return Fail("the entropy pool", code);
    CVKLEntropyFactory* entropy = CVKLEntropyFactory::Instance();
    entropy->Init(&library);

    CVKLHeap heap;
    TVKLKeyGenParms gen{1024};
    CVKLKey* first = nullptr;
    CVKLKey* second = nullptr;
    code = library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &gen, &first, &second, entropy, &trace, &heap);
    if (code != eVKL_OK) return Fail("the key pair", code);
    std::unique_ptr<CVKLKey> publicKey(first), privateKey(second);
    CVKLItem publicDer;
    library.ExportKey(publicKey.get(), &publicDer, &trace, &heap);
    if (!WriteFile("securelib.pub.der", publicDer.GetBuffer(), publicDer.GetLength())) {
        return Fail("writing securelib.pub.der", eVKL_InvalidArgument);
    }
    std::printf("key pair: 1024 bits, public key in securelib.pub.der\n");

    const std::string file = argc > 2 ? argv[2] : "order.txt";
    struct stat status {};
    if (argc == 2 && stat(file.c_str(), &status) != 0) {
        const char sample[] = "order 0001: 2 x widget, 25.00\n";
        WriteFile(file, reinterpret_cast<const unsigned char*>(sample), sizeof sample - 1);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(("reading " + file).c_str(), eVKL_InvalidArgument);
    const std::string contents((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    CVKLItem data(reinterpret_cast<const unsigned char*>(contents.data()),
                  static_cast<unsigned>(contents.size()));
    CVKLItem signature;
    TVKLSignParms sign{1024};
    code = library.Sign(eSignAlg_SHA1WithRSAEncryption, &sign, privateKey.get(), entropy,
                        &signature, &data, &trace, &heap);
    if (code != eVKL_OK) return Fail("signing", code);
    code = library.Verify(eSignAlg_SHA1WithRSAEncryption, &sign, publicKey.get(), entropy,
                          &signature, &data, &trace, &heap);
    if (code != eVKL_OK) return Fail("verifying our own signature", code);
    if (!WriteFile(file + ".sig", signature.GetBuffer(), signature.GetLength())) {
        return Fail(("writing " + file + ".sig").c_str(), eVKL_InvalidArgument);
    }
    std::printf("signed %s: SHA-1 with RSA, %u bytes in %s.sig\n", file.c_str(),
                signature.GetLength(), file.c_str());
    entropy->Destroy();
    return 0;
}
