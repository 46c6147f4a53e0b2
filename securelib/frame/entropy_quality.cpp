#include <cmath>
#include <cstdint>

#include "frame/entropy.h"

int VKLCheckEntropyForHighQuality(const unsigned char* data, int n) {
    if (data == nullptr || n <= 0) return 0;
    double counts[256] = {};
    double s1 = 0, s2 = 0, serial = 0;
    for (int i = 0; i < n; ++i) {
        const double b = data[i];
        counts[data[i]] += 1;
        s1 += b;
        s2 += b * b;
        serial += b * data[i == 0 ? n - 1 : i - 1];
    }
    const double size = n;
    const double denominator = size * s2 - s1 * s1;
    if (denominator == 0) return 0;
    const double scc = (size * serial - s1 * s1) / denominator;

    const double expected = size / 256;
    double chi = 0, entropy = 0, mean = 0;
    for (int v = 0; v < 256; ++v) {
        chi += (counts[v] - expected) * (counts[v] - expected) / expected;
        if (counts[v] > 0) {
            const double p = counts[v] / size;
            entropy += p * std::log2(1 / p);
        }
        mean += v * counts[v];
    }
    mean /= size;

    static const double kThresholds[] = {0.0,    0.6745, 1.2816, 1.6449, 1.96,
                                         2.3263, 2.5758, 3.0902, 3.2905, 3.719};
    static const double kProbabilities[] = {0.5,   0.25,  0.1,   0.05,   0.025,
                                            0.01,  0.005, 0.001, 0.0005, 0.0001};
    const double z = std::sqrt(2 * chi) - std::sqrt(509.0);
    int index = 0;
    for (int i = 9; i >= 0; --i) {
        if (kThresholds[i] < std::fabs(z)) {
            index = i;
            break;
        }
    }
    const double p = z >= 0 ? kProbabilities[index] : 1 - kProbabilities[index];

    double score = 25 * entropy / 8;
    if (p < 0.05) {
        score += 500 * p;
    } else if (p > 0.95) {
        score += 500 * (1 - p);
    } else {
        score += 25;
    }
    score += 25 * std::fmax(0, (30 - std::fabs(128 - mean)) / 30);
    score += 25 * std::fmax(0, 1 - 2 * std::fabs(scc));
    return score > 60 ? 1 : 0;
}

int VKLCheckEntropyForFIPS1401(const unsigned char* data, int n) {
    if (data == nullptr || n < CVKLEntropyPool::eFIPSPoolSize) return 0;
    constexpr int kBits = 20000;
    int ones = 0;
    std::int64_t nibbles[16] = {};
    int runs[2][7] = {};
    int run = 0, last = -1;
    bool longRun = false;
    for (int i = 0; i < kBits / 8; ++i) {
        nibbles[data[i] & 0xF] += 1;
        nibbles[data[i] >> 4] += 1;
        for (int b = 0; b < 8; ++b) {
            const int bit = (data[i] >> b) & 1;
            ones += bit;
            if (bit == last) {
                ++run;
            } else {
                if (last >= 0) runs[last][run >= 6 ? 6 : run] += 1;
                last = bit;
                run = 1;
            }
            if (run >= 34) longRun = true;
        }
    }
    runs[last][run >= 6 ? 6 : run] += 1;

    if (ones <= 9654 || ones >= 10346) return 0;
    std::int64_t squares = 0;
    for (std::int64_t f : nibbles) squares += f * f;
    const std::int64_t poker = 8 * squares / 25 - 500000;
    if (poker <= 103 || poker >= 5740) return 0;
    static const int kLow[] = {0, 2267, 1079, 502, 223, 90, 90};
    static const int kHigh[] = {0, 2733, 1421, 748, 402, 223, 223};
    for (const auto& counts : runs) {
        for (int length = 1; length <= 6; ++length) {
            if (counts[length] <= kLow[length] || counts[length] >= kHigh[length]) return 0;
        }
    }
    return longRun ? 0 : 1;
}
