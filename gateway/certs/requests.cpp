#include "certs/requests.h"

#include <openssl/crypto.h>

#include <array>

#include "certs/renderers.h"

namespace certs {

RequestForms FormsFor(int command, int role_id) {
    const bool cardholder = role_id == kCardholder, merchant = role_id == kMerchant,
               acquirer = role_id == kAcquirer;
    switch (command) {
        case kRequestCertificate:
            return cardholder ? RequestForms{139, 150}
                   : merchant ? RequestForms{140, 159}
                   : acquirer ? RequestForms{138, 158}
                              : RequestForms{};
        case kAddKeySet:
            return cardholder ? RequestForms{142, 150}
                   : merchant ? RequestForms{143, 159}
                   : acquirer ? RequestForms{141, 158}
                              : RequestForms{};
        case kAddMerchantBrand:
            return merchant ? RequestForms{163, 158}
                   : acquirer ? RequestForms{165, 158}
                              : RequestForms{};
        case kRequestGateway:
            return merchant ? RequestForms{164, 159} : RequestForms{};
        default:
            return {};
    }
}

WakeupAddressForm::WakeupAddressForm(int form) : form_(form) {
    controls_.push_back({DialogControl::kDropDownCombo, kWakeupAddressBox, "", {}, 0});
}

void WakeupAddressForm::Open(const registry::Profile& profile) {
    RestoreDialogControls(profile, form_, controls_);
}

std::string WakeupAddressForm::Ok(registry::Profile& profile) {
    const std::string address = box().text;
    SaveDialogControls(profile, form_, controls_);
    return address;
}

Requests::Requests(Document& document) : document_(document) {
    document_.transport.local_acquirer = [this](std::span<const std::uint8_t> message) {
        return DeliverToLocalAcquirer(message);
    };
}

Requests::~Requests() {
    Join();
    document_.transport.local_acquirer = nullptr;
}

int Requests::DeliverToLocalAcquirer(std::span<const std::uint8_t> message) {
    DataSourceChoice choice;
    struct Wiper {
        DataSourceChoice& c;
        ~Wiper() {
            OPENSSL_cleanse(c.password.data(), c.password.size());
            OPENSSL_cleanse(c.pin.data(), c.pin.size());
        }
    } wiper{choice};
    if (!choose_data_source || !choose_data_source(kSelectAcquirerSource, choice)) return 1;
    RoleContext& context = acquirers_.emplace_back();
    RoleContext* current = document_.current();
    context.log = current ? current->log : nullptr;
    context.reply = &document_.reply;
    context.transport = &document_.transport;
    context.SetSource(choice.data_source, choice.user, choice.password);
    context.LogText("Opening data source. Please wait...");
    const std::span<const std::uint8_t> pin(reinterpret_cast<const std::uint8_t*>(choice.pin.data()),
                                            choice.pin.size());
    const int started = setkit::desk::Startup(setkit::desk::Role::kAcquirer, context, pin, context.kit);
    context.LogText("Finished opening data source.");
    if (started != 0 && !context.kit) return started;
    return acquirer_process ? acquirer_process(context, message) : setkit::desk::SE_CalloutError;
}

void Requests::Join() {
    if (worker_.joinable()) worker_.join();
}

bool Requests::Start(int command, const std::string& address) {
    RoleContext* context = document_.current();
    const RequestForms forms = FormsFor(command, document_.role());
    if (!context || forms.request_dialog == 0 || address.empty()) return false;
    pending_request_dialog_ = forms.request_dialog;
    WakeupMessage& wakeup = document_.Wakeup(document_.role());
    context->wakeup = &wakeup;
    document_.transport.busy = 1;
    FetchWakeupMessage(wakeup, *context, address, kWakeupSucceeded, kWakeupFailed, false);
    return true;
}

int Requests::FetchWakeupMessage(WakeupMessage& wakeup, RoleContext& context,
                                 const std::string& address, int ok_command, int fail_command,
                                 bool force) {
    if (wakeup.last_result == 1 && !force && address == wakeup.last_address) {
        if (send_command) send_command(ok_command);
        return 1;
    }
    // One request sequence at a time: the last worker has sent its command already.
    Join();
    wakeup.last_address = address;
    worker_ = std::thread([this, &wakeup, &context, address, ok_command, fail_command] {
        context.LogText("Getting wakeup message from " + address.substr(0, 1000));
        std::array<std::uint8_t, kReplySize> buffer{};
        ReplyBuffer reply{buffer, 0};
        const int sent = document_.transport.SendSetMessage(address, {}, &reply, Transport::kGet);
        const auto bytes = reply.data.first(reply.length);
        context.LogText(Printable(bytes));
        const int result = sent == 1 && reply.length > 0 ? wakeup.Parse(bytes) : 0;
        if (send_command) send_command(result == 1 ? ok_command : fail_command);
        wakeup.last_result = result;
    });
    return 1;
}

namespace {

// Feeds every waiting reply to the kit until it has none left or refuses one.
void ProcessReplies(RoleContext& context, const CertificateExchange& exchange) {
    while (context.pending.exchange(0) == 1) {
        context.LogText("Processing message...");
        if (!context.reply) break;
        const std::vector<std::uint8_t> reply = context.reply->Copy();
        if (!exchange.process || exchange.process(context, reply) != 0) break;
    }
}

}  // namespace

void Requests::StartRequestThread(RoleContext& context, CertificateExchange exchange,
                                  bool key_set_only) {
    context.content_type = "application/set-registration";
    Join();
    worker_ = std::thread([this, &context, exchange = std::move(exchange), key_set_only] {
        if (!key_set_only) {
            context.LogText("Starting cert request....");
            if (exchange.start && exchange.start(context) == 0) ProcessReplies(context, exchange);
            context.LogText("Ending cert request.");
        }
        if (post_command) post_command(kShowCertificates);
    });
}

void Requests::RunGatewayRequest(RoleContext& context,
                                 const std::function<int(RoleContext&)>& request,
                                 const CertificateExchange& exchange) {
    context.LogText("Starting gateway Certificate Request");
    if (request) request(context);
    ProcessReplies(context, exchange);
    context.LogText("Finished");
}

void Requests::OnCommand(int command) {
    if (command == kWakeupSucceeded) {
        document_.transport.busy = 0;
        if (show_request_dialog) show_request_dialog(pending_request_dialog_);
    } else if (command == kWakeupFailed) {
        if (RoleContext* context = document_.current()) context->LogText("Wakeup failed.");
        document_.transport.busy = 0;
    }
}

}  // namespace certs
