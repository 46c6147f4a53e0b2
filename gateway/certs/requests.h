#pragma once
// The wake-up step of the request commands: which forms a command shows for a role, the fetch
// of the wake-up message on a worker thread, and commands 101 and 102 that end it.
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "certs/document.h"
#include "certs/field_memory.h"

namespace certs {

// Command ids.
inline constexpr int kRequestCertificate = 154, kAddKeySet = 32804, kAddMerchantBrand = 60001,
                     kRequestGateway = 32815;
inline constexpr int kWakeupSucceeded = 101, kWakeupFailed = 102;
// Posted when a request worker ends: the view shows the Certificate table.
inline constexpr int kShowCertificates = 1200;

// The forms a command shows for a role: the request dialog and the wake-up address form; both 0
// when the command does not serve the role.
struct RequestForms {
    int request_dialog = 0;
    int wakeup_form = 0;
};
RequestForms FormsFor(int command, int role_id);

// The wake-up address forms' caption, text and drop-down box.
inline constexpr const char* kWakeupCaption = "Get Wakeup Message";
inline constexpr const char* kWakeupPrompt = "Enter URL for wakeup message:";
inline constexpr int kWakeupAddressBox = 2035;

// The wake-up address form (150, 158 or 159): box 2035 keeps its history per form.
class WakeupAddressForm {
  public:
    explicit WakeupAddressForm(int form);
    void Open(const registry::Profile& profile);
    // OK: saves the fields and gives the address typed.
    std::string Ok(registry::Profile& profile);
    DialogControl& box() { return controls_.front(); }
    int form() const { return form_; }

  private:
    int form_;
    std::vector<DialogControl> controls_;
};

// What a data-source dialog gives.
struct DataSourceChoice {
    std::string data_source, user, password, pin;
};
inline constexpr int kSelectAcquirerSource = 155;

// A role kit's certificate exchange: its first request, sent through the send callout, and the
// processing of each reply, which may send the next; 0 lets the exchange go on.
struct CertificateExchange {
    std::function<int(RoleContext& context)> start;
    std::function<int(RoleContext& context, std::span<const std::uint8_t> reply)> process;
};

class Requests {
  public:
    explicit Requests(Document& document);
    ~Requests();
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;

    // Sends a command to the main window and returns once it was handled; called on the
    // wake-up worker.
    std::function<void(int command)> send_command;
    // Shows a request dialog (command 101) for the current context and role.
    std::function<void(int form)> show_request_dialog;
    // Shows a data-source dialog of that form; false when cancelled.
    std::function<bool(int form, DataSourceChoice& choice)> choose_data_source;
    // The acquirer kit's processing of a message in its context, replies to target -1.
    std::function<int(RoleContext& context, std::span<const std::uint8_t> message)>
        acquirer_process;

    // The target "odbc": the acquirer's data source is asked for on form 155 and opened in a
    // fresh context, whose kit processes the message; its reply lands in the shared buffer. 1
    // when the dialog was cancelled, else the processing's result.
    int DeliverToLocalAcquirer(std::span<const std::uint8_t> message);

    // The wake-up form ended with OK and this address: with a current context of a role the
    // command serves and a non-empty address, the busy flag is set and the fetch starts. False
    // when nothing started.
    bool Start(int command, const std::string& address);
    // The fetch: with a last success at the same address and no force, the ok command goes out
    // at once; else a worker fetches, parses and sends ok or fail. Returns 1.
    int FetchWakeupMessage(WakeupMessage& wakeup, RoleContext& context, const std::string& address,
                           int ok_command, int fail_command, bool force);
    // Posts a command to the main window without waiting.
    std::function<void(int command)> post_command;

    // Sets the context's content type to "application/set-registration" and runs the exchange
    // on a worker (none when only a key set was added), then posts command 1200.
    void StartRequestThread(RoleContext& context, CertificateExchange exchange, bool key_set_only);
    // The gateway certificate's exchange on the calling thread: `request` sends the PCertReq.
    void RunGatewayRequest(RoleContext& context, const std::function<int(RoleContext&)>& request,
                           const CertificateExchange& exchange);

    // Commands 101 and 102.
    void OnCommand(int command);
    // Waits for the last worker to end.
    void Join();

    int pending_request_dialog() const { return pending_request_dialog_; }

  private:
    Document& document_;
    std::thread worker_;
    int pending_request_dialog_ = 0;
    // The local acquirer's contexts live as long as the document.
    std::list<RoleContext> acquirers_;
};

}  // namespace certs
