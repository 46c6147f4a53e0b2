#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/protocol.h"
#include "recording_trace.h"

namespace {

TEST(Trace, MaskNeedsOneOfTheKnownBits) {
    RecordingTrace trace(0);
    EXPECT_EQ(trace.GetTraceType(), 0u);
    EXPECT_EQ(trace.IsTraceType(1), 0u);
    EXPECT_EQ(trace.SetTraceType(8), eVKL_AlgorithmNotSupported);
    EXPECT_EQ(trace.GetTraceType(), 0u);
    EXPECT_EQ(trace.SetTraceType(9), eVKL_OK);
    EXPECT_EQ(trace.GetTraceType(), 9u);
    EXPECT_EQ(trace.SetTraceType(8), eVKL_AlgorithmNotSupported);
    EXPECT_EQ(trace.GetTraceType(), 9u);
}

TEST(Trace, ErrorLinesOnlyWithTheErrorBit) {
    RecordingTrace on(CVKLTrace::eTraceErrors), off(CVKLTrace::eTraceCaller);
    VKLTraceErrorf(&on, "CVKLX::Y - Code %d", 7);
    VKLTraceError(&off, "CVKLX::Y - Error");
    VKLTraceError(nullptr, "CVKLX::Y - Error");
    EXPECT_EQ(on.lines, std::vector<std::string>{"CVKLX::Y - Code 7"});
    EXPECT_TRUE(off.lines.empty());
}

// A state that answers sends by writing the response and counts what it saw.
class EchoState : public CVKLState {
public:
    EVKLErrorCode SendRequest(CVKLSendRequest* request, CVKLProtocol*) override {
        std::string answer = "re:" + std::string(reinterpret_cast<char*>(request->GetRequestPayload()),
                                                 request->GetRequestPayloadLength());
        request->SetResponsePayload(reinterpret_cast<unsigned char*>(answer.data()),
                                    static_cast<unsigned>(answer.size()));
        return eVKL_OK;
    }
};

class SenderState : public CVKLState {
public:
    EVKLErrorCode SendResponse(CVKLSendRequest* request, CVKLProtocol*) override {
        ++responses;
        seen.assign(reinterpret_cast<char*>(request->GetResponsePayload()),
                    request->GetResponsePayloadLength());
        return eVKL_OK;
    }
    int responses = 0;
    std::string seen;
};

class Layer : public CVKLMidProt {};

class InvalidRequest : public CVKLOpenRequest {
public:
    EVKLErrorCode Validate() override { return eVKL_CheckFailed; }
};

TEST(Protocol, SendRunsDownTheStackAndBackToTheSendersState) {
    Layer upper, lower;
    upper.SetLower(&lower);
    lower.SetUpper(&upper);
    SenderState sender;
    EchoState echo;
    upper.SetCurrentState(&sender);
    lower.SetCurrentState(&echo);
    unsigned char payload[] = {'p', 'a', 'y'};
    CVKLSendRequest request(payload, 3);
    EXPECT_EQ(request.GetRequestType(), CVKLRequest::eSend);
    EXPECT_EQ(upper.SendToLower(&request), eVKL_OK);
    EXPECT_EQ(sender.responses, 1);
    EXPECT_EQ(sender.seen, "re:pay");

    // A lower layer keeping the base state: not implemented, and no response reaches the sender.
    CVKLState base;
    lower.SetCurrentState(&base);
    CVKLSendRequest again(payload, 3);
    EXPECT_EQ(upper.SendToLower(&again), eVKL_NotImplemented);
    EXPECT_EQ(sender.responses, 1);
    EXPECT_EQ(again.GetResponsePayload(), nullptr);
}

TEST(Protocol, AcceptRefusesNullAndInvalidRequests) {
    Layer layer;
    CVKLState base;
    layer.SetCurrentState(&base);
    EXPECT_EQ(layer.AcceptFromUpper(nullptr), eVKL_InvalidArgument);
    EXPECT_EQ(layer.AcceptFromLower(nullptr), eVKL_InvalidArgument);
    InvalidRequest invalid;
    EXPECT_EQ(layer.AcceptFromUpper(&invalid), eVKL_InvalidArgument);
    CVKLCloseRequest close;
    EXPECT_EQ(layer.AcceptFromLower(&close), eVKL_NotImplemented);
    EXPECT_EQ(layer.Destroy(), eVKL_NotImplemented);
    EXPECT_EQ(layer.SendToUpper(&close), eVKL_InvalidArgument);  // no upper layer
}

TEST(Protocol, TransferContextsKeepsOwnValuesWhereTheOtherHasNone) {
    RecordingTrace mine, theirs(CVKLTrace::eTraceCaller);
    CVKLOpenRequest a, b;
    EXPECT_EQ(a.SetTrace(nullptr), eVKL_InvalidArgument);
    a.SetTrace(&mine);
    int context = 0;
    b.SetContext(&context);
    EXPECT_EQ(a.TransferContexts(nullptr), eVKL_InvalidArgument);
    EXPECT_EQ(a.TransferContexts(&b), eVKL_OK);
    EXPECT_EQ(a.GetTrace(), &mine);
    EXPECT_EQ(a.GetContext(), &context);
    b.SetTrace(&theirs);
    a.TransferContexts(&b);
    EXPECT_EQ(a.GetTrace(), &theirs);

    // Traces go out only under a bit the trace has.
    char text[] = "line";
    a.Trace(CVKLTrace::eTraceErrors, text);
    a.Trace(CVKLTrace::eTraceCaller, text);
    unsigned char bytes[4] = {};
    a.Trace(CVKLTrace::eTraceCaller, bytes, 4, eProtocolSET, CVKLMessage::eVKLMessageError);
    EXPECT_EQ(theirs.lines.size(), 1u);
    EXPECT_EQ(theirs.messages, std::vector<unsigned>{401});
}

class Message : public CVKLMessage {
public:
    ~Message() override = default;
};

TEST(Protocol, MessageVersionKeepsTwentyCharacters) {
    Message message;
    message.SetMessageVersion("1234567890123456789012345");
    EXPECT_STREQ(message.GetMessageVersion(), "12345678901234567890");
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&message);
    unsigned length = 9;
    EXPECT_EQ(message.GetPacket(&bytes, 0, &length), eVKL_OK);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);

    CVKLReceiveRequest receive;
    EXPECT_EQ(receive.IsErrorResponse(), 0);
    receive.SetResponsePayloadType(CVKLMessage::eVKLMessageError);
    EXPECT_EQ(receive.IsErrorResponse(), 1);
}

}  // namespace
