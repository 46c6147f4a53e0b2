#pragma once
// A cardholder's wallet of the test PKI for end-to-end runs against the merchant service: its
// PInitReq, the merchant's challenge read from the signed PInitRes (through openssl), and the
// PReq that dual-signs the order information and a payment instruction enveloped for the
// gateway.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "setkit/gateway_role.h"
#include "setkit/setkit.h"

namespace setwallet {

inline std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A shell command's exit status (its output goes to standard error).
inline int Shell(const std::string& command) {
    const int status = std::system((command + " 1>&2").c_str());
    return status;
}

// DER pieces: a value of the tag around the content, a sequence's elements, a value's content.
inline std::string Der(unsigned char tag, const std::string& content) {
    std::string out(1, static_cast<char>(tag));
    std::size_t n = content.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else {
        std::string length;
        for (; n > 0; n >>= 8) length.insert(length.begin(), static_cast<char>(n & 0xff));
        out += static_cast<char>(0x80 | length.size());
        out += length;
    }
    return out + content;
}
inline std::vector<std::string> Elements(const std::string& der) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 2 <= der.size();) {
        std::size_t length = static_cast<unsigned char>(der[at + 1]), header = 2;
        if (length & 0x80) {
            const std::size_t n = length & 0x7f;
            length = 0;
            for (std::size_t i = 0; i < n && at + 2 + i < der.size(); ++i)
                length = (length << 8) | static_cast<unsigned char>(der[at + 2 + i]);
            header += n;
        }
        out.push_back(der.substr(at, header + length));
        at += header + length;
    }
    return out;
}
inline std::string ContentsOf(const std::string& tlv) {
    if (tlv.size() < 2) return {};
    std::size_t header = 2;
    if (static_cast<unsigned char>(tlv[1]) & 0x80)
        header += static_cast<unsigned char>(tlv[1]) & 0x7f;
    return tlv.substr(std::min(header, tlv.size()));
}

// The body of a wrapped message, with its kind and header; empty when it does not decode.
inline std::string Unwrapped(const std::string& wrapped, int& kind, setkit::WrapperHeader& header) {
    setkit::Pool* pool = nullptr;
    std::string out;
    kind = 0;
    std::span<const std::uint8_t> body;
    if (setkit::CreatePool(pool) == setkit::kOk &&
        setkit::DecodeWrapper(pool, Bytes(wrapped), kind, header, &body) == setkit::kWrapperDecoded)
        out.assign(body.begin(), body.end());
    setkit::DestroyPool(pool);
    return out;
}

inline setkit::SetId Id(std::uint8_t fill) {
    setkit::SetId id;
    id.length = 20;
    std::memset(id.data, fill, 20);
    return id;
}

struct Wallet {
    std::string pki;     // the test PKI's folder, with its trailing slash
    std::string folder;  // a folder of the caller's for openssl's files
    setkit::CardholderPurchase purchase;
    std::string key, cardholder, cca, gateway;

    Wallet(std::string pki_folder, std::string work_folder)
        : pki(std::move(pki_folder)), folder(std::move(work_folder)) {}

    // The PInitReq for the order of `lid_m`, brand VISA, in its wrapper.
    std::string PInitReq(const setkit::SetId& lid_m) {
        setkit::PInitReqData request;
        request.rrpid = Id(0x21);
        request.lid_c = Id(0x22);
        request.chall_c = Id(0x23);
        request.lid_m = lid_m;
        request.brand_id.present = 1;
        request.brand_id.length = 4;
        request.brand_id.text = "VISA";
        std::memcpy(request.bin, "411111", 6);
        request.language_length = 2;
        std::memcpy(request.language, "en", 2);
        purchase.lid_c = request.lid_c;
        purchase.lid_m = lid_m;
        purchase.chall_c = request.chall_c;
        std::vector<std::uint8_t> body, wrapped;
        setkit::EncodePInitReq(request, body);
        setkit::WrapperHeader header;
        header.lid_m = request.lid_m;
        header.rrpid = request.rrpid;
        setkit::EncodeWrapper(header, setkit::kPInitReq, body, wrapped);
        return std::string(wrapped.begin(), wrapped.end());
    }

    // Takes the XID and the merchant's challenge of the PInitRes; false when it does not read.
    bool TakePInitRes(const std::string& wrapped) {
        int kind = 0;
        setkit::WrapperHeader header;
        const std::string body = Unwrapped(wrapped, kind, header);
        if (kind != setkit::kPInitRes) return false;
        purchase.xid = header.xid;
        const std::string file = folder + "/pinitres.der";
        std::ofstream(file, std::ios::binary)
            << Der(0x30, Der(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02") + Der(0xa0, body));
        if (Shell("openssl cms -verify -noverify -inform DER -binary -in " + file + " -out " +
                  file + ".data") != 0)
            return false;
        // PInitResData: transIDs, rrpid, chall-C, chall-M, ...
        const std::vector<std::string> fields = Elements(ContentsOf(ReadFile(file + ".data")));
        if (fields.size() < 4) return false;
        const std::string chall = ContentsOf(fields[3]);
        purchase.chall_m.length =
            static_cast<std::uint16_t>(std::min<std::size_t>(chall.size(), 20));
        std::memcpy(purchase.chall_m.data, chall.data(), purchase.chall_m.length);
        return true;
    }

    // The PReq of the order (its description, amount in cents of currency 840) for the card,
    // in its wrapper; empty when it cannot be made.
    std::string PReq(const std::string& description, std::uint32_t amount, const std::string& pan) {
        const std::string key_file = folder + "/cardholder.key.der";
        if (Shell("openssl pkey -in " + pki + "cardholder.key -outform DER -out " + key_file) != 0)
            return {};
        key = ReadFile(key_file);
        cardholder = ReadFile(pki + "cardholder.der");
        cca = ReadFile(pki + "cca.der");
        gateway = ReadFile(pki + "gateway.der");
        purchase.rrpid = Id(0x31);
        purchase.od_salt = Id(0x32);
        purchase.language = "en";
        purchase.brand_id = "VISA";
        purchase.bin = "411111";
        purchase.description = description;
        purchase.currency = 840;
        purchase.amount = amount;
        purchase.exponent = 2;
        const std::vector<std::uint8_t> pi = setkit::PaymentInstruction(pan, "202812", 840, amount, 2);
        purchase.pi_data = pi;
        purchase.key = Bytes(key);
        purchase.gateway = Bytes(gateway);
        purchase.certificates = {Bytes(cardholder), Bytes(cca)};
        std::vector<std::uint8_t> body, wrapped;
        if (!setkit::EncodePReq(purchase, body)) return {};
        setkit::WrapperHeader header;
        header.lid_c = purchase.lid_c;
        header.lid_m = purchase.lid_m;
        header.xid = purchase.xid;
        header.rrpid = purchase.rrpid;
        if (!setkit::EncodeWrapper(header, setkit::kPReq, body, wrapped)) return {};
        purchase.pi_data = {};
        return std::string(wrapped.begin(), wrapped.end());
    }
};

}  // namespace setwallet
