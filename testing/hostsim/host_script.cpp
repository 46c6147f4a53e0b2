#include "hostsim/host_script.h"

namespace zov::hostsim {

const char* StepName(HostStep::Kind kind) {
    switch (kind) {
        case HostStep::Kind::kSend:
            return "send";
        case HostStep::Kind::kSendFrame:
            return "send_frame";
        case HostStep::Kind::kExpectControl:
            return "expect_control";
        case HostStep::Kind::kExpectFrame:
            return "expect_frame";
        case HostStep::Kind::kAnswer:
            return "answer";
        case HostStep::Kind::kExpectText:
            return "expect_text";
        case HostStep::Kind::kExpectBlockFrame:
            return "expect_block_frame";
        case HostStep::Kind::kSendBlockFrame:
            return "send_block_frame";
        case HostStep::Kind::kNetworkLogin:
            return "login";
        case HostStep::Kind::kYmodemReceive:
            return "receive_file";
        case HostStep::Kind::kYmodemSend:
            return "send_file";
        case HostStep::Kind::kHangUp:
            return "hang_up";
        case HostStep::Kind::kExpectHangUp:
            return "expect_hang_up";
        case HostStep::Kind::kSendWhenWaited:
            return "send_when_waited";
        case HostStep::Kind::kAnswerFromRequest:
            return "answer_from_request";
        case HostStep::Kind::kReceiveBatch:
            return "receive_batch";
        case HostStep::Kind::kSendFrameFrom:
            return "send_frame_from";
    }
    return "?";
}

HostStep& HostScript::Add(HostStep::Kind kind) {
    steps_.emplace_back().kind = kind;
    return steps_.back();
}

HostScript& HostScript::Send(std::string bytes) {
    Add(HostStep::Kind::kSend).bytes = std::move(bytes);
    return *this;
}

HostScript& HostScript::SendFrame(std::string text, StxFormat format, bool bad_check) {
    HostStep& s = Add(HostStep::Kind::kSendFrame);
    s.bytes = std::move(text);
    s.format = std::move(format);
    s.flag = bad_check;
    return *this;
}

HostScript& HostScript::ExpectControl(std::string accepted, bool strict) {
    HostStep& s = Add(HostStep::Kind::kExpectControl);
    s.bytes = std::move(accepted);
    s.flag = strict;
    return *this;
}

HostScript& HostScript::ExpectFrame(StxFormat format, int naks_for_bad) {
    HostStep& s = Add(HostStep::Kind::kExpectFrame);
    s.format = std::move(format);
    s.count = naks_for_bad;
    return *this;
}

HostScript& HostScript::Answer(std::string text, AnswerOptions options) {
    HostStep& s = Add(HostStep::Kind::kAnswer);
    s.bytes = std::move(text);
    s.answer = std::move(options);
    return *this;
}

HostScript& HostScript::AnswerFromRequest(
    std::function<std::string(const std::string& request)> responder, AnswerOptions options) {
    HostStep& s = Add(HostStep::Kind::kAnswerFromRequest);
    s.responder = std::move(responder);
    s.answer = std::move(options);
    return *this;
}

HostScript& HostScript::SendFrameFrom(
    std::function<std::string(const std::vector<std::string>& received)> composer, StxFormat format,
    bool bad_check) {
    HostStep& s = Add(HostStep::Kind::kSendFrameFrom);
    s.composer = std::move(composer);
    s.format = format;
    s.flag = bad_check;
    return *this;
}

HostScript& HostScript::ExpectText(std::string text) {
    Add(HostStep::Kind::kExpectText).bytes = std::move(text);
    return *this;
}

HostScript& HostScript::ExpectBlockFrame() {
    Add(HostStep::Kind::kExpectBlockFrame);
    return *this;
}

HostScript& HostScript::SendBlockFrame(std::string data) {
    Add(HostStep::Kind::kSendBlockFrame).bytes = std::move(data);
    return *this;
}

HostScript& HostScript::Login(NetworkLogin login) {
    Add(HostStep::Kind::kNetworkLogin).login = std::move(login);
    return *this;
}

HostScript& HostScript::ReceiveFile(YmodemReceive options) {
    Add(HostStep::Kind::kYmodemReceive).receive = std::move(options);
    return *this;
}

HostScript& HostScript::SendFile(YmodemSend options) {
    Add(HostStep::Kind::kYmodemSend).send = std::move(options);
    return *this;
}

HostScript& HostScript::ReceiveBatch(BatchReceive options) {
    Add(HostStep::Kind::kReceiveBatch).batch = std::move(options);
    return *this;
}

HostScript& HostScript::HangUp() {
    Add(HostStep::Kind::kHangUp);
    return *this;
}

HostScript& HostScript::DropCarrier() {
    Add(HostStep::Kind::kHangUp).flag = true;
    return *this;
}

HostScript& HostScript::EvenParity(bool on) {
    even_parity_ = on;
    return *this;
}

HostScript& HostScript::SendWhenWaited(std::string bytes) {
    Add(HostStep::Kind::kSendWhenWaited).bytes = std::move(bytes);
    return *this;
}

HostScript& HostScript::ExpectHangUp() {
    Add(HostStep::Kind::kExpectHangUp);
    return *this;
}

}  // namespace zov::hostsim
