#pragma once
#include <cstdint>
#include <string>

namespace fwd {

// A settled batch as its SETTLEMENT row reads it; dates YYMMDD, times HHMMSS.
struct SettlementValues {
    std::int32_t posport_id = 0;
    std::int32_t batch_id = 0;
    std::string response_code;
    std::string open_date, open_time;
    std::string merchant_number;  // the configured number of the batch's store; empty for none
    std::string cdc_batch_id, cdc_response_code, cdc_response_message;
    std::string settle_date, settle_time;
};

}  // namespace fwd
