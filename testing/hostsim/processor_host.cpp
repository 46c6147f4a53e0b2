#include "hostsim/processor_host.h"

#include "hostsim/control.h"

namespace zov::hostsim {

std::string ProcessorHostAnswer(const ProcessorHostAnswers& answers, const std::string& request) {
    for (const auto& account : answers.declined_accounts)
        if (request.find(account) != std::string::npos) return answers.decline;
    return answers.approval;
}

HostScript ProcessorHostScript(ProcessorHostAnswers answers) {
    AnswerOptions options;
    options.line_baud = answers.line_baud;
    HostScript host;
    host.Send(kEnq)
        .ExpectFrame()
        .AnswerFromRequest(
            [answers](const std::string& request) { return ProcessorHostAnswer(answers, request); },
            options)
        .Send(kEot)
        .ExpectControl(kEot)
        .ExpectHangUp();
    return host;
}

}  // namespace zov::hostsim
