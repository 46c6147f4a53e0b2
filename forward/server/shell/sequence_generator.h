#pragma once
// The server's transaction sequence numbers: the server id and nine digits. Numbers are reserved
// from the configuration in blocks of 20, so a restart skips at most the rest of a block and no
// number is handed out twice. A block is used only once its end is stored: until then, and past
// 999999999, the generator refuses.
#include <cstdint>

#include "config/server_configuration.h"
#include "events/event_table.h"
#include "record/transaction_record.h"

namespace fwd {

inline constexpr std::int64_t kSequenceBlock = 20;
inline constexpr std::int64_t kSequenceLast = 999999999;

class SequenceGenerator : public SequenceSource {
  public:
    // The configuration outlives the generator.
    explicit SequenceGenerator(CServerConfiguration& config, EventSink sink = {})
        : config_(config), sink_(std::move(sink)) {}

    // Takes the next block: the stored number is the first, the stored end moves on 20. False,
    // with no block taken, when the stored number cannot be read or the new end not written.
    bool Reserve();
    // Empty while no block is stored (the next call tries again) and once the numbers are used
    // up (each reported once, as an error event).
    std::string Next() override;

  private:
    CServerConfiguration& config_;
    EventSink sink_;
    std::int64_t next_ = 0;
    std::int64_t end_ = 0;
    bool reported_ = false;
    bool unstored_reported_ = false;
};

}  // namespace fwd
