// The SET transport's body coders: base64 beside OpenSSL's EVP_EncodeBlock (which writes no
// line breaks), quoted-printable beside a plain loop that escapes the same bytes without line
// rules. Bytes per second of input.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "floor.h"
#include "mime_frame.h"

namespace {

std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return body;
}

void BM_MimeBase64(benchmark::State& state) {
    const std::string body = Body(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CMimeFramerObj::Base64Encode(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    zov::bench::AgainstFloor(state, "BM_EvpEncodeBlock", "2x");
}

void BM_EvpEncodeBlock(benchmark::State& state) {
    const std::string body = Body(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> out(body.size() / 3 * 4 + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(),
                                                 reinterpret_cast<const unsigned char*>(body.data()),
                                                 static_cast<int>(body.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_MimeQuotedPrintable(benchmark::State& state) {
    const std::string body = Body(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CMimeFramerObj::QuotedPrintableEncode(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    zov::bench::AgainstFloor(state, "BM_PlainEscapeLoop", "2x");
}

void BM_PlainEscapeLoop(benchmark::State& state) {
    const std::string body = Body(static_cast<std::size_t>(state.range(0)));
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (auto _ : state) {
        std::string out;
        out.reserve(body.size() * 3);
        for (const char byte : body) {
            const auto c = static_cast<unsigned char>(byte);
            if ((c >= 33 && c <= 60) || (c >= 62 && c <= 126)) {
                out += static_cast<char>(c);
            } else {
                out += '=';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_MimeBase64)->Arg(4096)->Arg(65536);
BENCHMARK(BM_EvpEncodeBlock)->Arg(4096)->Arg(65536);
BENCHMARK(BM_MimeQuotedPrintable)->Arg(4096)->Arg(65536);
BENCHMARK(BM_PlainEscapeLoop)->Arg(4096)->Arg(65536);

}  // namespace
