#pragma once
// Small pieces the crypto tests share: hex conversion, items from text, files, entropy sources.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "frame/crypto_library.h"

inline std::string Hex(const unsigned char* bytes, unsigned length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}
inline std::string Hex(const CVKLItem& item) { return Hex(item.GetBuffer(), item.GetLength()); }

inline std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

inline CVKLItem Item(const std::string& bytes) {
    CVKLItem item;
    item.Init(reinterpret_cast<const unsigned char*>(bytes.data()),
              static_cast<unsigned>(bytes.size()));
    return item;
}

inline std::string Text(const CVKLItem& item) {
    return std::string(reinterpret_cast<const char*>(item.GetBuffer()), item.GetLength());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Deterministic bytes, or a failure, on demand.
class TestEntropy : public CVKLEntropySource {
public:
    explicit TestEntropy(unsigned seed = 1) : m_Generator(seed) {}
    EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace*) override {
        ++draws;
        if (failing) return eVKL_NoEntropy;
        for (unsigned i = 0; i < length; ++i) buffer[i] = static_cast<unsigned char>(m_Generator());
        return eVKL_OK;
    }
    bool failing = false;
    int draws = 0;

private:
    std::mt19937 m_Generator;
};
