#include "certs/document.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sqlext.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "certs/renderers.h"
#include "odbc/odbc.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace certs {
namespace {

void Wipe(std::string& text) {
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

std::span<const std::uint8_t> Span(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    return !file.bad();
}

}  // namespace

setkit::desk::Role KitRole(int role_id) {
    return role_id == kAcquirer   ? setkit::desk::Role::kAcquirer
           : role_id == kMerchant ? setkit::desk::Role::kMerchant
                                  : setkit::desk::Role::kCardholder;
}

RoleContext::~RoleContext() {
    setkit::desk::Shutdown(kit);
    Disconnect();
    Wipe(password_);
}

void RoleContext::SetSource(const std::string& data_source, const std::string& user,
                            const std::string& password) {
    data_source_ = data_source;
    user_ = user;
    Wipe(password_);
    password_ = password;
}

void RoleContext::LogText(const std::string& text) {
    if (log) log->AppendLine(text);
}

int RoleContext::Connect(SQLHDBC& connection) {
    Disconnect();
    SQLRETURN r = odbc::AllocateEnvironment(environment_);
    if (SQL_SUCCEEDED(r)) r = SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    if (SQL_SUCCEEDED(r))
        r = SQLConnect(connection_, Chars(data_source_), SQL_NTS, Chars(user_), SQL_NTS,
                       Chars(password_), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        const int code = SqlError(r, SQL_NULL_HSTMT);
        Disconnect();
        return code;
    }
    connection = connection_;
    return 0;
}

void RoleContext::Disconnect() {
    if (connection_ != SQL_NULL_HDBC) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = SQL_NULL_HDBC;
    }
    if (environment_ != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = SQL_NULL_HENV;
    }
}

int RoleContext::SqlError(SQLRETURN code, SQLHSTMT statement) {
    if (code == SQL_NO_DATA) return setkit::desk::SE_RecordNotFound;
    if (code == SQL_INVALID_HANDLE) {
        LogText("*** ODBC SQL Error ***\r\nInvalid handle.");
        return setkit::desk::SE_Database;
    }
    const std::vector<odbc::Diagnostic> records =
        odbc::ReadDiagnostics(statement, connection_, environment_);
    if (!records.empty()) {
        const std::string text =
            SqlErrorText(records[0].message, records[0].state, records[0].native);
        if (!text.empty()) LogText(text);
    }
    return setkit::desk::SE_Database;
}

void RoleContext::ErrorNotice(const setkit::desk::ErrorReport& report) {
    try {
        LogText(ErrorNoticeText(report));
    } catch (...) {
        // The notice never fails the kit.
    }
}

void SharedReply::Store(std::span<const std::uint8_t> message) {
    std::lock_guard guard(lock);
    length = std::min(message.size(), kReplySize);
    std::memcpy(data.data(), message.data(), length);
}

std::vector<std::uint8_t> SharedReply::Copy() {
    std::lock_guard guard(lock);
    return {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length)};
}

int RoleContext::Message(const setkit::desk::MessageEvent& event) {
    using E = setkit::desk::MessageEvent;
    auto info = [&] {
        if (event.info) {
            const std::string text = CertificateInfoText(*event.info, locale);
            if (!text.empty()) LogText(text);
        }
    };
    auto ca_message = [&] {
        if (event.ca_message) LogText(DirectoryString(event.ca_message->type, event.ca_message->data));
    };
    auto registration = [&](int id_base) {
        if (event.form && form) form(*event.form, id_base);
    };
    switch (event.kind) {
        case E::kCardCInitRes: info(); break;
        case E::kCardRegFormRes:
            // The kit calls this twice: first with the certificate information, then the form.
            if (!event.form) {
                info();
            } else {
                LogText("Processing Cardholder RegFormRes");
                registration(2000);
            }
            break;
        case E::kCardCertRes:
        case E::kCardCertInqRes: ca_message(); break;
        case E::kCardPInitRes: LogText("Processing Cardholder PInitRes"); break;
        case E::kCardPRes: LogText("Processing Cardholder PRes"); break;
        case E::kMerchantCInitRes:
            info();
            registration(4000);
            break;
        case E::kMerchantCertRes:
            info();
            ca_message();
            break;
        case E::kMerchantCapRes: LogText("Processed CapRes."); break;
        case E::kMerchantInqReq: LogText("Processed InqReq."); break;
        case E::kAcquirerCInitRes:
            info();
            registration(3000);
            break;
        case E::kAcquirerAuthReq: LogText("Processing Acquirer AuthReq"); break;
        case E::kAcquirerCapReq: LogText("Processing Acquirer CapReq"); break;
        case E::kCardInqRes:
        case E::kMerchantPInitReq:
        case E::kMerchantPReq:
        case E::kMerchantAuthRes: break;
    }
    return 0;
}

int RoleContext::SendMessage(int target, std::span<const std::uint8_t> message) {
    if (target == -1 && reply) {
        reply->Store(message);
        pending = 1;
        return 0;
    }
    return SendMessage(nullptr, message);
}

int RoleContext::Send(const std::string& target, std::span<const std::uint8_t> message) {
    if (target == "-1") return SendMessage(-1, message);
    return SendMessage(target.empty() ? nullptr : target.c_str(), message);
}

int RoleContext::SendMessage(const char* target, std::span<const std::uint8_t> message) {
    pending = 0;
    if (!transport || !reply) return 1;
    std::string address;
    if (target) {
        address = target;
    } else {
        // A remote party names this address: it may not make us write a local file.
        if (!wakeup) return 1;
        address = wakeup->set_url;
        const std::size_t start = address.find_first_not_of(" \t\n\v\f\r");
        const std::string_view text =
            start == std::string::npos ? std::string_view() : std::string_view(address).substr(start);
        if (!text.starts_with("http://") && !text.starts_with("shttp://")) return 1;
    }
    // The exchange runs outside the lock; a file target leaves the buffer as it was.
    std::array<std::uint8_t, kReplySize> buffer{};
    const std::vector<std::uint8_t> held = reply->Copy();
    std::copy(held.begin(), held.end(), buffer.begin());
    ReplyBuffer received{buffer, held.size()};
    const int result = transport->SendSetMessage(address, message, &received, Transport::kPost);
    if (result == 1) reply->Store(received.data.first(received.length));
    pending = result;
    return result == 1 ? 0 : 1;
}

SeedGatherer::SeedGatherer(std::uint32_t ticks) : accumulator_(ticks), generator_(ticks) {
    for (std::uint8_t& b : seed_) b = static_cast<std::uint8_t>(std::abs(Next()) & 0xFF);
}

int SeedGatherer::Next() {
    // The C library's classic generator, kept here so that no global state is shared.
    generator_ = generator_ * 1103515245u + 12345u;
    return static_cast<int>((generator_ >> 16) & 0x7FFF);
}

void SeedGatherer::Move(int x, int y, bool inside_region, std::uint32_t seconds,
                        std::uint32_t ticks) {
    if (!inside_region || complete()) return;
    generator_ = accumulator_;
    accumulator_ += static_cast<std::uint32_t>(Next()) + static_cast<std::uint32_t>(x) +
                    static_cast<std::uint32_t>(y) + seconds + ticks;
    seed_[count_++] = static_cast<std::uint8_t>(accumulator_ & 0xFF);
}

bool SeedGatherer::Take(std::array<std::uint8_t, setkit::desk::kSeedSize>& seed) {
    std::array<std::uint8_t, setkit::desk::kSeedSize> noise{};
    if (getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size()))
        return false;
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = seed_[i] ^ noise[i];
    OPENSSL_cleanse(noise.data(), noise.size());
    return true;
}

Document::Document() {
    for (RoleContext& c : contexts_) {
        c.reply = &reply;
        c.transport = &transport;
    }
    contexts_[0].wakeup = &wakeups_[0];
    contexts_[1].wakeup = &wakeups_[1];
    contexts_[2].wakeup = &wakeups_[2];
    transport.current = [this] { return current_; };
}

WakeupMessage& Document::Wakeup(int role_id) {
    return role_id == kAcquirer ? wakeups_[0] : role_id == kMerchant ? wakeups_[1] : wakeups_[2];
}

Document::~Document() {
    if (current_) CloseToolkit(*current_);
    Wipe(pin_);
}

RoleContext& Document::Context(int role_id) {
    return role_id == kAcquirer ? contexts_[0] : role_id == kMerchant ? contexts_[1] : contexts_[2];
}

int Document::OpenDataSource(int role_id, const std::string& data_source, const std::string& user,
                             const std::string& password, const std::string& pin, bool open) {
    role_ = role_id;
    Wipe(pin_);
    pin_ = pin;
    current_ = &Context(role_id);
    current_->SetSource(data_source, user, password);
    if (!open) return 0;
    return Reopen();
}

int Document::Reopen() {
    if (!current_) return 0;
    current_->LogText("Opening data source. Please wait...");
    CloseToolkit(*current_);
    const int r = setkit::desk::Startup(KitRole(role_), *current_, Span(pin_), current_->kit);
    current_->LogText("Finished opening data source.");
    return r;
}

void Document::CloseToolkit(RoleContext& context) {
    setkit::desk::Shutdown(context.kit);
    context.kit = nullptr;
}

Document::InstallStep Document::Install(const std::string& pin, const std::string& confirmation,
                                        SeedGatherer& seed, const std::string& root_file,
                                        const std::function<bool()>& confirm_destroy) {
    if (!seed.complete()) return InstallStep::kNotEnoughSeed;
    if (pin != confirmation) return InstallStep::kPinMismatch;
    if (!confirm_destroy()) return InstallStep::kCancelled;
    std::vector<std::uint8_t> root;
    if (!current_ || !ReadFile(root_file, root)) return InstallStep::kDone;
    std::array<std::uint8_t, setkit::desk::kSeedSize> bytes{};
    if (!seed.Take(bytes)) return InstallStep::kDone;
    current_->LogText("Installing Root Certificate");
    CloseToolkit(*current_);
    const int r = setkit::desk::Install(KitRole(role_), *current_, Span(pin), bytes, root,
                                        current_->kit, install_options);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (r == 0) current_->LogText("The installation was successful.");
    return InstallStep::kDone;
}

int Document::LoadCertificates(const std::vector<std::string>& files) {
    if (!current_) return 0;
    std::vector<std::vector<std::uint8_t>> contents;
    for (const std::string& file : files) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(file, bytes)) {
            current_->LogText("Cannot read the certificate file " + file + ".");
            continue;
        }
        contents.push_back(std::move(bytes));
    }
    std::vector<setkit::desk::CertificateFile> array;
    for (const auto& c : contents) array.push_back({c.data(), c.size()});
    current_->LogText("Loading Certificate(s)");
    const int r = setkit::desk::LoadCertificates(current_->kit, array);
    current_->LogText("Finished loading certificate(s).");
    return r;
}

std::string Document::Title(const std::string& view_name) const {
    if (!current_ || current_->data_source().empty()) return {};
    return current_->data_source() + " - " + view_name;
}

int Document::ProcessWaiting(const std::function<int(int role_id, int form)>& open) {
    struct Waiting {
        int role, form;
        const char* text;
    };
    static constexpr Waiting kOrder[] = {{kCardholder, 154, "Cardholder processing %s."},
                                         {kAcquirer, 155, "Acquirer processing %s."},
                                         {kMerchant, 156, "Merchant processing %s."}};
    for (const Waiting& w : kOrder) {
        RoleContext& context = Context(w.role);
        if (!context.pending) continue;
        context.pending = 0;
        const std::span<const std::uint8_t> message(reply.data.data(), reply.length);
        const std::string name = SetMessageName(setkit::desk::DecodeWrapper(message));
        std::string line = w.text;
        line.replace(line.find("%s"), 2, name);
        context.LogText(line);
        if (w.role == kMerchant &&
            !win32::replace_file_durably(
                win32::map_file_name(reply_file),
                std::string_view(reinterpret_cast<const char*>(message.data()), message.size())))
            context.LogText("Cannot write " + reply_file + ".");
        if (!context.kit && open(w.role, w.form) != 0) return 0;
        if (!context.kit) return 0;
        return setkit::desk::ProcessMessage(context.kit, message, context.reply_target);
    }
    return -1;
}

void Document::ReadSettings(const registry::Profile& profile) {
    ProxySettings proxy;
    proxy.port = profile.get_string("Settings", "Port");
    proxy.address = profile.get_string("Settings", "Address");
    proxy.connect = profile.get_int("Settings", "Connect", -1);
    transport.set_proxy(std::move(proxy));
}

void Document::WriteSettings(registry::Profile& profile) const {
    const ProxySettings proxy = transport.proxy();
    profile.write_string("Settings", "Port", proxy.port);
    profile.write_string("Settings", "Address", proxy.address);
    profile.write_int("Settings", "Connect", proxy.connect);
}

}  // namespace certs
