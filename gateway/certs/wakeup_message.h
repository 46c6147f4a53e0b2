#pragma once
// The wake-up message a certificate authority serves: "X-SET-" header lines naming the address
// for SET messages and the brands on offer, then an optional body.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace certs {

class WakeupMessage {
  public:
    // 1 when the message names at least one brand and a non-empty X-SET-SET-URL, else 0. The
    // brand list is rebuilt; other texts keep an earlier parse's value unless a line replaces it.
    int Parse(std::span<const std::uint8_t> bytes);

    // The address of the last fetch and whether that fetch and its parse succeeded; written by
    // the wake-up worker, read by the interface thread.
    std::string last_address;
    std::atomic<int> last_result{0};

    long content_length = 0;
    std::vector<std::uint8_t> body;  // at most content_length bytes, those present
    std::string purch_amt, lid_m, lid_c, lid_ca, wakeup_type, content_type, set_url, query_url,
        success_url, failure_url, cancel_url, recurring, xid, pay_sys_id, recurring_total_trans;
    std::vector<std::string> brands;
};

}  // namespace certs
