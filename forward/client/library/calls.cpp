#include "calls.h"

#include <string>

#include "common/server_connections.h"
#include "status_texts.h"
#include "win32/durable_file.h"

namespace yvclnt {

namespace {

using fwd::CTransactionMessage;

std::size_t SessionOffset(const BlockSpec& spec) {
    return static_cast<std::size_t>(spec.Find("SessionId")->offset[int(Layout::kVersion25)]);
}

// Sends the request to the server the layout names and takes its reply: 0, or a negative status.
std::int32_t Exchange(const BlockSpec& spec, Layout layout, const void* block,
                      CTransactionMessage& request, CTransactionMessage& reply) {
    if (layout == Layout::kVersion25) {
        const std::string store = FieldText(spec, layout, block, "StoreName");
        fwd::CServerConnections connections;
        if (const int status = connections.SendRequest(store, request); status < 0) return status;
        return connections.ReceiveReply(store, reply);
    }
    fwd::CMerchantConnections connections;
    if (const int status = connections.SendRequest(request); status < 0) return status;
    return connections.ReceiveReply(request.GetMerchantNumber(), reply);
}

CTransactionMessage Request(const BlockSpec& spec, Layout layout, const void* block,
                            std::int32_t code) {
    CTransactionMessage request;
    request.SetMessageType(layout == Layout::kVersion25 ? fwd::kMessageType25 : fwd::kMessageType1);
    request.SetTransactionCode(code);
    ReadBlock(spec, layout, block, request);
    if (layout == Layout::kVersion25) request.SetSessionId(ReadWord(block, SessionOffset(spec)));
    return request;
}

std::string Masked(std::string_view text, std::size_t keep) {
    std::string out(text);
    for (std::size_t i = 0; i + keep < out.size(); ++i) out[i] = '*';
    return out;
}

}  // namespace

std::int32_t Transact(Kind kind, void* block, bool versioned) {
    const BlockSpec& spec = Block(kind);
    Layout layout = Layout::kUnversioned;
    if (versioned) {
        const auto selected = VersionedLayout(block);
        if (!selected || !spec.Has(*selected)) return kBadVersion;
        layout = *selected;
    }
    CTransactionMessage request = Request(spec, layout, block, spec.code);
    CTransactionMessage reply;
    if (const std::int32_t status = Exchange(spec, layout, block, request, reply); status < 0)
        return status;
    FillBlock(spec, layout, reply, block);
    return reply.GetReturnStatus();
}

std::int32_t BeginSession(void* block) {
    const BlockSpec& spec = Block(Kind::kSession);
    if (VersionedLayout(block) != Layout::kVersion25) return kBadVersion;
    CTransactionMessage request = Request(spec, Layout::kVersion25, block, 11000);
    request.SetSessionId(fwd::kNoSession);
    CTransactionMessage reply;
    if (const std::int32_t status = Exchange(spec, Layout::kVersion25, block, request, reply);
        status < 0)
        return status;
    FillBlock(spec, Layout::kVersion25, reply, block);
    WriteWord(block, SessionOffset(spec), reply.GetSessionId());
    return reply.GetReturnStatus();
}

std::int32_t EndSession(void* block) {
    const BlockSpec& spec = Block(Kind::kSession);
    if (VersionedLayout(block) != Layout::kVersion25) return kBadVersion;
    CTransactionMessage request = Request(spec, Layout::kVersion25, block, 11001);
    request.SetSessionUsername("");
    request.SetSessionPassword("");
    CTransactionMessage reply;
    if (const std::int32_t status = Exchange(spec, Layout::kVersion25, block, request, reply);
        status < 0)
        return status;
    return reply.GetReturnStatus();
}

std::int32_t ParameterInfoTest(const void* block) {
    const BlockSpec& spec = Block(Kind::kActivePurchase);
    const auto layout = VersionedLayout(block);
    if (!layout) return kBadVersion;
    const auto text = [&](const char* field) { return FieldText(spec, *layout, block, field); };
    std::string out;
    const auto line = [&](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    if (*layout == Layout::kVersion1) {
        line("mn", text("MerchantNumber"));
        line("sn", text("StoreNumber"));
    } else {
        line("sn", text("StoreName"));
    }
    line("an", Masked(text("AccountNumber"), 4));
    line("ed", text("ExpirationDate"));
    line("t1", Masked(text("Track1Data"), 0));
    line("t2", Masked(text("Track2Data"), 0));
    line("pa", text("PurchaseAmount"));
    line("av", text("AddressVerificationField"));
    line("mn", text("MultipleClearingSequenceNumber"));
    line("mc", text("MultipleClearingSequenceCount"));
    line("pi", text("PurchaseIdentifier"));
    line("oa", text("OptionalAmount"));
    line("sa", text("SubAccountNumber"));
    line("u1", text("UserDefined1"));
    line("u2", text("UserDefined2"));
    line("us", text("UserSequenceNumber"));
    line("un", text("UserName"));
    if (*layout == Layout::kVersion25)
        line("si", std::to_string(ReadWord(block, SessionOffset(spec))));
    return win32::replace_file_durably("yv.txt", out, 0600) ? 0 : -1;
}

}  // namespace yvclnt
