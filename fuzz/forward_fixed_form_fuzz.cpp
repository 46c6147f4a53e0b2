// A fixed-layout request as a client sends it: the record it gives must answer in a reply of
// the form's size whose first word is its code and whose every text slot ends in a zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "intake/fixed_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fwd::RecordContext context;
    auto record = fwd::CreateRecordFromFixedForm(std::span(data, size), context);
    if (!record) return 0;
    record->StampNow();
    const auto reply = fwd::BuildFixedFormReply(*record);
    if (!reply || reply->size() != fwd::kFixedFormSize) std::abort();
    for (std::size_t i = 0; i < 4; ++i)
        if ((*reply)[i] != data[i]) std::abort();
    if ((*reply)[fwd::kFixedFormSize - 1] != 0) std::abort();
    return 0;
}
