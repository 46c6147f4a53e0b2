// A 64 KiB form body read through the CGI library beside a hand-written pass that splits and
// decodes the same pairs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cgilink.h"
#include "floor.h"

namespace {

std::string FormBody() {
    std::string body;
    for (int i = 0; body.size() < 64 * 1024; ++i) {
        if (!body.empty()) body += '&';
        body += "field" + std::to_string(i) + "=some+value%2Bmore+text%21+" + std::to_string(i);
    }
    return body;
}

int Hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

void BM_CgiFormBody(benchmark::State& state) {
    std::string body = FormBody();
    const std::map<std::string, std::string> env{
        {"REQUEST_METHOD", "POST"},
        {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
        {"CONTENT_LENGTH", std::to_string(body.size())}};
    std::FILE* out = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        std::FILE* in = fmemopen(body.data(), body.size(), "rb");
        {
            CCGILINK link(env, in, out);
            benchmark::DoNotOptimize(link.Init());
            benchmark::DoNotOptimize(link.LookUp("field7"));
        }
        std::fclose(in);
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    zov::bench::AgainstFloor(state, "BM_HandFormBody", "1.5x");
}

void BM_HandFormBody(benchmark::State& state) {
    const std::string body = FormBody();
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::size_t pos = 0;
        while (pos < body.size()) {
            std::size_t end = body.find('&', pos);
            if (end == std::string::npos) end = body.size();
            std::string name, value;
            std::string* target = &name;
            for (std::size_t i = pos; i < end; ++i) {
                const char c = body[i];
                if (c == '=' && target == &name) target = &value;
                else if (c == '+') *target += ' ';
                else if (c == '%' && i + 2 < end) {
                    *target += static_cast<char>(Hex(body[i + 1]) * 16 + Hex(body[i + 2]));
                    i += 2;
                } else *target += c;
            }
            pairs.emplace_back(std::move(name), std::move(value));
            pos = end + 1;
        }
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

}  // namespace

BENCHMARK(BM_CgiFormBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandFormBody)->Unit(benchmark::kMicrosecond);
