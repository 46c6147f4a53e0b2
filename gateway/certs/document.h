#pragma once
// The certificate manager's document without its windows: one context per role holding the
// data source's texts, its connection and its started kit; the callouts the kit calls back;
// opening, installing into and loading certificates into a data source; the install dialog's
// seed gathering.
#include <sql.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "certs/renderers.h"
#include "certs/transport.h"
#include "certs/wakeup_message.h"
#include "registry/profile.h"
#include "setkit/desk_kit.h"

namespace certs {

// Role ids as the data-source dialog's radio buttons give them.
inline constexpr int kCardholder = 2039, kMerchant = 2040, kAcquirer = 2041;
inline constexpr std::size_t kReplySize = 10000;

setkit::desk::Role KitRole(int role_id);

// Where a context's log lines go (the log pane).
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
};

// Written by the send callout on a worker thread and read by the interface thread: every
// access goes through the lock.
struct SharedReply {
    std::array<std::uint8_t, kReplySize> data{};
    std::size_t length = 0;
    std::mutex lock;
    // Keeps at most kReplySize bytes of the message.
    void Store(std::span<const std::uint8_t> message);
    std::vector<std::uint8_t> Copy();
};

// A role's context: the texts of its data source (the password wiped when replaced or freed),
// its ODBC handles, its log sink, the pending flag and the started kit.
class RoleContext : public setkit::desk::Callouts {
  public:
    RoleContext() = default;
    RoleContext(const RoleContext&) = delete;
    RoleContext& operator=(const RoleContext&) = delete;
    ~RoleContext() override;

    void SetSource(const std::string& data_source, const std::string& user,
                   const std::string& password);
    const std::string& data_source() const { return data_source_; }

    void LogText(const std::string& text);

    int Connect(SQLHDBC& connection) override;
    void Disconnect() override;
    int SqlError(SQLRETURN code, SQLHSTMT statement) override;
    void ErrorNotice(const setkit::desk::ErrorReport& report) override;
    // The kit's message events: their log lines and the registration form through `form`.
    int Message(const setkit::desk::MessageEvent& event) override;
    // The send callout: target -1 copies the message into the shared reply buffer and sets the
    // pending flag (0); any other number means no target.
    int SendMessage(int target, std::span<const std::uint8_t> message);
    // A target text goes to the transport, whose reply fills the shared buffer; no target is the
    // wake-up message's X-SET-SET-URL, taken only when it is "http://" or "shttp://". 0 when a
    // reply arrived, else 1; the pending flag says the same.
    int SendMessage(const char* target, std::span<const std::uint8_t> message);
    // The kit's send callout: "-1", none (empty) or a target text, as above.
    int Send(const std::string& target, std::span<const std::uint8_t> message) override;

    LogSink* log = nullptr;
    SharedReply* reply = nullptr;
    // Shows the registration form with its value field ids from the base; true for OK.
    std::function<bool(std::vector<setkit::desk::RegistrationField>&, int id_base)> form;
    LocaleFormat locale;
    // Where the kit sends replies to a processed message (empty: the wake-up message's URL).
    std::string reply_target;
    std::atomic<int> pending{0};
    // The Content-Type of every message but the gateway certificate request.
    std::string content_type;
    Transport* transport = nullptr;
    WakeupMessage* wakeup = nullptr;
    setkit::desk::Kit* kit = nullptr;

  private:
    std::string data_source_, user_, password_;
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
};

// What the install dialog gathers from mouse moves over its seed region: 256 bytes of a
// generator seeded from the tick count and the moves, each mixed with the system's random
// bytes when taken.
class SeedGatherer {
  public:
    explicit SeedGatherer(std::uint32_t ticks);
    // A move at screen position (x, y); counted only inside the region while bytes are missing.
    void Move(int x, int y, bool inside_region, std::uint32_t seconds, std::uint32_t ticks);
    std::size_t gathered() const { return count_; }
    bool complete() const { return count_ == setkit::desk::kSeedSize; }
    // The seed XORed with bytes of getrandom(); false when those cannot be had.
    bool Take(std::array<std::uint8_t, setkit::desk::kSeedSize>& seed);

  private:
    std::array<std::uint8_t, setkit::desk::kSeedSize> seed_{};
    std::uint32_t accumulator_ = 0;
    std::uint32_t generator_ = 0;
    std::size_t count_ = 0;
    int Next();
};

class Document {
  public:
    Document();
    ~Document();

    RoleContext& Context(int role_id);
    RoleContext* current() { return current_; }
    int role() const { return role_; }

    // The data-source dialog's result: its role and texts become the document's; with `open`
    // the role's kit is started on it with the PIN. The start-up result (0 also without open).
    int OpenDataSource(int role_id, const std::string& data_source, const std::string& user,
                       const std::string& password, const std::string& pin, bool open);
    // Re-opens the current context with the document's PIN.
    int Reopen();
    void CloseToolkit(RoleContext& context);

    enum class InstallStep { kNotEnoughSeed, kPinMismatch, kCancelled, kDone };
    // The install dialog's OK: checks the seed and the confirmation, asks `confirm_destroy`,
    // then installs with the root certificate file (a file that cannot be read is passed over).
    InstallStep Install(const std::string& pin, const std::string& confirmation,
                        SeedGatherer& seed, const std::string& root_file,
                        const std::function<bool()>& confirm_destroy);

    // Loads the files in order; one that cannot be read is left out with a log line naming it.
    int LoadCertificates(const std::vector<std::string>& files);

    // "%s - %s" of the data source and the view name; empty without a data source.
    std::string Title(const std::string& view_name) const;

    // Command 106: the first context, in the order cardholder, acquirer, merchant, with a reply
    // waiting processes it through its kit; the merchant's reply is first written to
    // `reply_file`. A context without a kit is opened through `open` (role id and data-source
    // form; OpenDataSource's result). The kit's result; -1 when no reply waits.
    int ProcessWaiting(const std::function<int(int role_id, int form)>& open);

    // The proxy settings and the rest of section "Settings" that the document keeps.
    void ReadSettings(const registry::Profile& profile);
    void WriteSettings(registry::Profile& profile) const;

    SharedReply reply;
    Transport transport;
    // One wake-up message per role.
    WakeupMessage& Wakeup(int role_id);
    std::string reply_file = "c:\\pinitres.msg";
    // The rounds a new key store's PIN key takes.
    setkit::desk::InstallOptions install_options;

  private:
    std::array<RoleContext, 3> contexts_;
    std::array<WakeupMessage, 3> wakeups_;
    RoleContext* current_ = nullptr;
    int role_ = 0;
    std::string pin_;
};

}  // namespace certs
