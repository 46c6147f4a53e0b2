#include "hostsim/processor_host.h"

#include "hostsim/control.h"

namespace zov::hostsim {

std::string ProcessorHostAnswer(const ProcessorHostAnswers& answers, const std::string& request) {
    for (const auto& account : answers.declined_accounts)
        if (request.find(account) != std::string::npos) return answers.decline;
    return answers.approval;
}

HostScript ProcessorHostScript(ProcessorHostAnswers answers, CallEnd end) {
    HostScript host;
    host.Send(kEnq).ExpectFrame();
    if (end == CallEnd::kLostCarrier) return host.DropCarrier();
    host.AnswerFromRequest(
            [answers](const std::string& request) { return ProcessorHostAnswer(answers, request); })
        .Send(kEot);
    if (end == CallEnd::kHost) return host.DropCarrier();
    return host.ExpectControl(kEot).ExpectHangUp();
}

}  // namespace zov::hostsim
