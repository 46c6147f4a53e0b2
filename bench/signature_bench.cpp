// Converting a 2 KB signature payload of a customer pad and printing it as a bit image (to a
// printer that discards it), beside a plain line rasteriser of the same strokes into a 1-bit
// buffer (the floor).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/customer_device.h"
#include "devices/signature.h"
#include "floor.h"
#include "runtime/engine_globals.h"
#include "runtime/printer.h"

namespace {

// Runs of 40 packed 12-bit values each, the pen wandering over the pad: about 2 KB.
std::string Payload() {
    std::string payload(4, '\0');
    int run = 0;
    while (payload.size() < 2048) {
        const int count = 41, x = 700 + (run * 37) % 600, y = 200 + (run * 53) % 300;
        payload += static_cast<char>(count >> 8);
        payload += static_cast<char>(count & 0xFF);
        payload += static_cast<char>(y & 0xFF);
        payload += static_cast<char>(y >> 8);
        payload += static_cast<char>(x & 0xFF);
        payload += static_cast<char>(x >> 8);
        for (int v = 0; v < count - 1; v += 2) {
            const int a = ((v + run) % 7) | (((v * 3 + run) % 5) << 5);
            const int b = ((v * 5 + run) % 9) | ((31 - (v + run) % 6) << 5);
            payload += static_cast<char>(a >> 4);
            payload += static_cast<char>(((a & 0xF) << 4) | (b >> 8));
            payload += static_cast<char>(b & 0xFF);
        }
        ++run;
    }
    return payload;
}

void BM_SignatureConvertAndPrint(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_PlainLineRaster", "3x");
    zov::ResetEngineGlobals();
    auto& g = zov::G();
    const std::string payload = Payload();
    std::int32_t open = 1, status = 0;
    zov::PrinterOutput(open, "/dev/null", status);
    for (auto _ : state) {
        g.ExtensionValue5 = zov::ConvertPadSignature(payload, 1);
        std::int32_t mode = zov::kDevicePrint, value = 1;
        zov::Str none;
        zov::CustomerDevice(mode, value, none);
        benchmark::DoNotOptimize(g.ExtensionValue5.data());
    }
    std::int32_t close = 0;
    zov::PrinterOutput(close, "", status);
    zov::ResetEngineGlobals();
}
BENCHMARK(BM_SignatureConvertAndPrint);

// The floor: the same strokes drawn as straight lines into a 300 x 104 bit buffer.
void BM_PlainLineRaster(benchmark::State& state) {
    const std::string strokes = zov::ConvertPadSignature(Payload(), 1);
    std::vector<unsigned char> bits(300 * 104 / 8);
    for (auto _ : state) {
        std::fill(bits.begin(), bits.end(), 0);
        int x = 0, y = 0;
        for (std::size_t p = 0; p + 1 < strokes.size();) {
            const int b = static_cast<unsigned char>(strokes[p]);
            int dx, dy;
            if (b == 0) {
                x = static_cast<unsigned char>(strokes[p + 1]);
                y = p + 2 < strokes.size() ? static_cast<unsigned char>(strokes[p + 2]) : 0;
                p += 3;
                continue;
            }
            if (b == 0x80) {
                dx = static_cast<unsigned char>(strokes[p + 1]) - 128;
                dy = p + 2 < strokes.size() ? static_cast<unsigned char>(strokes[p + 2]) - 128 : 0;
                p += 3;
            } else {
                dx = (b & 0x80 ? -1 : 1) * ((b >> 4) & 7);
                dy = (b & 8 ? -1 : 1) * (b & 7);
                p += 1;
            }
            const int steps = std::max({std::abs(dx), std::abs(dy), 1});
            for (int k = 0; k <= steps; ++k) {
                const int xk = x + k * dx / steps, yk = y + k * dy / steps;
                if (xk <= 0 || xk >= 300 || yk <= 0 || yk >= 104) continue;
                const int bit = yk * 300 + xk;
                bits[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<unsigned char>(1 << (bit % 8));
            }
            x += dx;
            y += dy;
        }
        benchmark::DoNotOptimize(bits.data());
    }
}
BENCHMARK(BM_PlainLineRaster);

}  // namespace
