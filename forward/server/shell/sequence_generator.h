#pragma once
// The server's transaction sequence numbers: the server id and nine digits. Numbers are reserved
// from the configuration in blocks of 20, so a restart skips at most the rest of a block and no
// number is handed out twice. Past 999999999 none is left: the generator refuses.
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

    // Takes the next block: the stored number is the first, the stored end moves on 20.
    void Reserve();
    // Empty once the numbers are used up (reported once, as an error event).
    std::string Next() override;

  private:
    CServerConfiguration& config_;
    EventSink sink_;
    std::int64_t next_ = 0;
    std::int64_t end_ = 0;
    bool reported_ = false;
};

}  // namespace fwd
