#include "dde_server.h"

#include "auth/groups.h"

namespace orlen {

namespace {

enum Name {
    kSystem,
    kGetBatches,
    kGetBatch,
    kAuthorize,
    kStore,
    kSettle,
    kHelp,
    kStatus,
    kFormats,
    kTopics,
    kSysItems,
};
constexpr const char* kNames[] = {
    "System",           "GetBatches", "GetBatch", "AuthorizeTransaction",
    "StoreTransaction", "Settle",     "Help",     "Status",
    "Formats",          "Topics",     "SysItems"};

}  // namespace

CDdeServer::CDdeServer(Build build, std::string allowedGroup)
    : build_(build), allowedGroup_(std::move(allowedGroup)) {}

CDdeServer::~CDdeServer() { Stop(); }

bool CDdeServer::Start() {
    if (instance_ != 0) return true;
    const unsigned result = dde::DdeInitialize(
        &instance_,
        [this](unsigned type, unsigned format, dde::Hconv conversation, dde::Hsz hsz1,
               dde::Hsz hsz2, dde::Hddedata data, std::uintptr_t data1, std::uintptr_t data2) {
            return DdeServerCallback(type, format, conversation, hsz1, hsz2, data, data1, data2);
        },
        dde::kCbfSkipRegistrations | dde::kCbfSkipUnregistrations | dde::kCbfFailAdvises |
            dde::kAppcmdFilterInits);
    if (result != dde::kDmlErrNoError) {
        instance_ = 0;
        return false;
    }
    for (int n = 0; n < 11; ++n) names_[n] = dde::DdeCreateStringHandle(instance_, kNames[n]);
    service_ = dde::DdeCreateStringHandle(instance_, kDdeServiceName);
    if (dde::DdeNameService(instance_, service_, 0, dde::kDnsRegister) == 0) {
        Stop();
        return false;
    }
    return true;
}

void CDdeServer::Stop() {
    if (instance_ == 0) return;
    dde::DdeNameService(instance_, service_, 0, dde::kDnsUnregister);
    dde::DdeFreeStringHandle(instance_, service_);
    for (dde::Hsz& name : names_) {
        dde::DdeFreeStringHandle(instance_, name);
        name = 0;
    }
    dde::DdeUninitialize(instance_);
    instance_ = 0;
}

bool CDdeServer::DdeAcceptsContext(const dde::ConvContext* context) {
    return context == nullptr ||
           (context->flags == 0 && context->codePage == dde::kCpWinAnsi && context->security == 0);
}

std::string CDdeServer::HelpText(Build build) {
    std::string text =
        "The supported topics are:\r\n"
        "System: Orlenta DDE server services.\r\n"
        "GetBatches: Get a list of batches.\r\n"
        "GetBatch: Get a list of transactions in a batch.\r\n"
        "AuthorizeTransaction: Authorize a transaction.\r\n";
    if (build == Build::kHub) text += "StoreTransaction: Store a transaction.\r\n\r\n";
    text +=
        "The supported System items are:\r\n"
        "Topics: Get a topic list.\r\n"
        "SysItems: Get an item list for this topic.\r\n"
        "Status: Get server status: 'Ready' or 'Busy'.\r\n"
        "Formats: Get a format list.\r\n"
        "Help: Get help info (print this message).\r\n";
    return text;
}

std::string CDdeServer::TopicsText(Build build) {
    // The client has no sixth topic to name: its place stays empty.
    return std::string("System\tGetBatches\tGetBatch\t\tAuthorizeTransaction\t") +
           (build == Build::kHub ? "StoreTransaction" : "");
}

bool CDdeServer::Is(dde::Hsz handle, int name) const {
    return dde::DdeCmpStringHandles(handle, names_[name]) == 0;
}

dde::Hddedata CDdeServer::TextHandle(const std::string& text, dde::Hsz item, unsigned format) {
    return dde::DdeCreateDataHandle(instance_, text.c_str(), std::uint32_t(text.size() + 1), item,
                                    format);
}

dde::Hddedata CDdeServer::SystemItem(dde::Hsz item, unsigned format) {
    if (Is(item, kHelp)) return TextHandle(HelpText(build_), item, format);
    if (Is(item, kStatus)) return TextHandle("Ready", item, format);
    if (Is(item, kFormats)) return TextHandle("TEXT", item, format);
    if (Is(item, kTopics)) return TextHandle(TopicsText(build_), item, format);
    if (Is(item, kSysItems))
        return TextHandle("Topics\tSysItems\tStatus\tFormats\tHelp", item, format);
    return 0;
}

dde::Hddedata CDdeServer::DdeServerCallback(unsigned type, unsigned format, dde::Hconv conversation,
                                            dde::Hsz topic, dde::Hsz item, dde::Hddedata,
                                            std::uintptr_t data1, std::uintptr_t) {
    if (type == dde::kXtypConnect) {
        const dde::Peer* peer = dde::DdeCallbackPeer(instance_);
        if (peer == nullptr || !auth::PeerAllowed(peer->uid, allowedGroup_)) return 0;
        return DdeAcceptsContext(reinterpret_cast<const dde::ConvContext*>(data1)) ? 1 : 0;
    }
    if (type == dde::kXtypDisconnect) {
        ConversationEnded(conversation);
        return 0;
    }
    if (type != dde::kXtypRequest || format != dde::kCfText) return 0;
    if (Is(topic, kSystem)) return SystemItem(item, format);

    using Handler = DdeAnswer (CDdeServer::*)(dde::Hconv, const std::string&);
    Handler handler = nullptr;
    if (Is(topic, kGetBatches))
        handler = &CDdeServer::GetBatches;
    else if (Is(topic, kGetBatch))
        handler = &CDdeServer::GetBatch;
    else if (Is(topic, kAuthorize))
        handler = &CDdeServer::AuthorizeTransaction;
    else if (build_ == Build::kHub && Is(topic, kStore))
        handler = &CDdeServer::StoreTransaction;
    else if (Is(topic, kSettle))
        handler = &CDdeServer::Settle;
    if (handler == nullptr) return 0;

    const auto text = dde::DdeQueryString(instance_, item);
    if (!text) return 0;
    // Read as a C text: up to its first zero.
    const std::string request = text->substr(0, text->find('\0'));
    const DdeAnswer answer = (this->*handler)(conversation, request);
    switch (answer.kind) {
        case DdeAnswer::kText:
            return TextHandle(answer.text, item, format);
        case DdeAnswer::kBlock:
            return dde::kCbrBlock;
        case DdeAnswer::kNoData:
            break;
    }
    return 0;
}

}  // namespace orlen
