#pragma once
// A processor host that answers every request by its content: the card numbers it declines get
// the decline text, every other request the approval. One script serves every call of a modem
// line, so a run of many requests needs no script per request.
#include <set>
#include <string>

#include "hostsim/host_script.h"

namespace zov::hostsim {

struct ProcessorHostAnswers {
    std::string approval = "AUTHORIZATION 00123456";
    std::string decline = "CARD DECLINED 05";
    std::set<std::string> declined_accounts;
};

// The answer to one request text.
std::string ProcessorHostAnswer(const ProcessorHostAnswers& answers, const std::string& request);

// How a call of the processor host ends.
enum class CallEnd {
    kCaller,       // after its EOT the host waits for the caller's EOT and hang-up
    kHost,         // after its EOT the host hangs up: NO CARRIER, and the carrier goes
    kLostCarrier,  // the carrier goes once the request is in, before any answer
};

// ENQ, the request block, the answer made from it, EOT, and the end of the call.
HostScript ProcessorHostScript(ProcessorHostAnswers answers = {}, CallEnd end = CallEnd::kCaller);

}  // namespace zov::hostsim
