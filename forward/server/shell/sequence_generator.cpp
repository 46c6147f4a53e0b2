#include "shell/sequence_generator.h"

#include <cstdio>
#include <cstdlib>

namespace fwd {

namespace {

std::string NineDigits(std::int64_t value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(value));
    return digits;
}

}  // namespace

void SequenceGenerator::Reserve() {
    next_ = std::atoll(config_.GetSequenceNumber().c_str());
    end_ = next_ + kSequenceBlock;
    // Once the last number is taken the stored end reads 1000000000: a restart refuses too.
    config_.SetSequenceNumber(NineDigits(std::min(end_, kSequenceLast + 1)));
}

std::string SequenceGenerator::Next() {
    if (next_ >= end_) Reserve();
    if (next_ > kSequenceLast) {
        if (!reported_ && sink_)
            sink_({kEventSequenceExhausted, kEventError, "[SequenceGenerator:Next]", {}});
        reported_ = true;
        return {};
    }
    std::string number = config_.GetTessaroID() + NineDigits(next_++);
    if (next_ >= end_) Reserve();
    return number;
}

}  // namespace fwd
