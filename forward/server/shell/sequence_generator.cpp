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

bool SequenceGenerator::Reserve() {
    next_ = end_ = 0;
    const std::string stored = config_.GetSequenceNumber();
    // An unreadable number would start again at 0.
    if (stored.empty() || stored.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::int64_t first = std::atoll(stored.c_str());
    // Once the last number is taken the stored end reads 1000000000: a restart refuses too.
    if (config_.SetSequenceNumber(NineDigits(std::min(first + kSequenceBlock, kSequenceLast + 1))) ==
        0)
        return false;
    next_ = first;
    end_ = first + kSequenceBlock;
    unstored_reported_ = false;
    return true;
}

std::string SequenceGenerator::Next() {
    if (next_ >= end_ && !Reserve()) {
        if (!unstored_reported_ && sink_)
            sink_({kEventSequenceNotStored, kEventError, "[SequenceGenerator:Reserve]", {}});
        unstored_reported_ = true;
        return {};
    }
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
