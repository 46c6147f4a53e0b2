#include "commerce_link.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "jlt_msg.h"
#include "jw_log.h"
#include "jw_talking_socket.h"
#include "registry/registry.h"
#include "web_common.h"

namespace commercelink {

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;
constexpr std::size_t kMaxText = 259;

com::HRESULT PutText(std::vector<com::Variant>& args, std::string& value, bool limited) {
    if (args.empty()) return com::DISP_E_BADPARAMCOUNT;
    const com::HRESULT hr = com::ToText(args[0], value);
    if (limited && value.size() > kMaxText) value.resize(kMaxText);
    return hr;
}

// Properties are set by the page and never read back: a get gives an empty value.
template <typename T>
com::HRESULT Property(T& value, com::DispatchKind kind, std::vector<com::Variant>& args,
                      com::Variant* result, bool limited = true) {
    if (kind == com::DispatchKind::kGet) {
        if (!result) return com::E_POINTER;
        if constexpr (std::is_same_v<T, std::string>)
            *result = com::Variant(std::string());
        else
            *result = com::Variant(std::int32_t{0});
        return com::S_OK;
    }
    if (kind != com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if constexpr (std::is_same_v<T, std::string>) {
        return PutText(args, value, limited);
    } else {
        if (args.empty()) return com::DISP_E_BADPARAMCOUNT;
        return com::ToInt32(args[0], value);
    }
}

std::unique_ptr<JwLog> MakeLog() {
    return jltweb::MakeLog("JLTComponent", kKey, reinterpret_cast<const void*>(&MakeLog));
}

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Printf(const char* format, auto... values) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = Digit(text[i]), low = Digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

void* CCommerceLink1::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> CCommerceLink1::Members() const {
    static constexpr com::DispatchMember kMembers[] = {
        {1, "GenerateWakeup"},  {2, "CommsWithJlt"},    {3, "Brand"},
        {4, "Language"},        {5, "TerminalID"},      {6, "SetServiceUrl"},
        {7, "SetDiagnosticUrl"}, {8, "SetCancelUrl"},   {9, "SetFailureUrl"},
        {10, "SetSuccessUrl"},  {11, "SetQueryUrl"},    {12, "SetResponseUrl"},
        {13, "SetSetUrl"},      {14, "ShopperID"},      {15, "MerchantID"},
        {16, "OrderID"},        {17, "Exponent"},       {18, "Currency"},
        {19, "Amount"},         {20, "OrderDesc"}};
    return kMembers;
}

com::HRESULT CCommerceLink1::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                        std::vector<com::Variant>& args, com::Variant* result) {
    if (dispid == 1 || dispid == 2) {
        if (kind != com::DispatchKind::kMethod) return com::DISP_E_MEMBERNOTFOUND;
        const short flag = dispid == 1 ? GenerateWakeup() : CommsWithJlt();
        if (!args.empty()) args[0] = com::Variant(std::int32_t{flag});
        if (result) *result = com::Variant(std::int32_t{flag});
        return com::S_OK;
    }
    switch (dispid) {
        case 3: return Property(brand, kind, args, result);
        case 4: return Property(language, kind, args, result);
        case 5: return Property(terminal_id, kind, args, result);
        case 6: return Property(service_url, kind, args, result);
        case 7: return Property(diagnostic_url, kind, args, result);
        case 8: return Property(cancel_url, kind, args, result);
        case 9: return Property(failure_url, kind, args, result);
        case 10: return Property(success_url, kind, args, result);
        case 11: return Property(query_url, kind, args, result);
        case 12: return Property(response_url, kind, args, result);
        case 13: return Property(set_url, kind, args, result);
        case 14: return Property(shopper_id, kind, args, result);
        case 15: return Property(merchant_id, kind, args, result);
        case 16: return Property(order_id, kind, args, result);
        case 17: return Property(exponent, kind, args, result);
        case 18: return Property(currency, kind, args, result);
        case 19: return Property(amount, kind, args, result);
        case 20: return Property(order_desc, kind, args, result, false);
        default: return com::DISP_E_MEMBERNOTFOUND;
    }
}

bool CCommerceLink1::Exchange(JwLog& log, CMessage& request, CMessage& reply) {
    const auto port = registry::read_integer(kHive, kKey, "Port");
    if (!port) {
        log.eWrite(JwLog::kError, 0, 9);
        return false;
    }
    const auto host = registry::read_string(kHive, kKey, "Host");
    if (!host) {
        log.eWrite(JwLog::kError, 0, 10);
        return false;
    }
    auto timeout = registry::read_integer(kHive, kKey, "Timeout");
    if (!timeout) {
        log.eWrite(JwLog::kDebug, 0, 4);
        timeout = 10;
    }
    JwTalkingSocket socket(host->substr(0, 260), static_cast<std::uint16_t>(*port));
    if (!socket.Open()) {
        log.eWrite(JwLog::kError, 0, 5);
        return false;
    }
    const unsigned long total = request.ulGetTotalCMessageLen();
    if (total > kBufferSize) {
        log.eWrite(JwLog::kError, 1, 89, std::to_string(total));
        return false;
    }
    std::vector<char> buffer(total);
    unsigned long length = 0;
    request.vWrite(buffer.data(), length);
    if (!socket.bWriteIPC(buffer.data(), length)) {
        log.eWrite(JwLog::kError, 0, 6);
        return false;
    }
    unsigned char* raw = nullptr;
    unsigned long received = 0;
    const int read = socket.nReadIPC(&raw, &received, static_cast<int>(*timeout));
    std::unique_ptr<unsigned char[]> frame(raw);
    if (read == JwTalkingSocket::kReadTimeout) {
        log.eWrite(JwLog::kError, 0, 8);
        return false;
    }
    if (read != JwTalkingSocket::kReadDone) {
        log.eWrite(JwLog::kError, 0, 7);
        return false;
    }
    log.eWrite(JwLog::kInformation, 0, 72);
    try {
        reply.vRead(reinterpret_cast<const char*>(frame.get()), received);
    } catch (const CMessageError& e) {
        log.eWrite(JwLog::kError, 1, 79, e.what());
        return false;
    }
    return true;
}

short CCommerceLink1::CommsWithJlt() {
    auto log = MakeLog();
    log->eWrite(JwLog::kInformation, 0, 92);
    const auto decoded = jltweb::DecodeBase64(order_desc);
    if (!decoded) {
        log->eWrite(JwLog::kError, 0, 32);
        return 1;
    }
    description = decoded->substr(0, decoded->find('\0'));

    CMessage lid_request(48, pstVersion1);
    lid_request.bSetSubMessage(2, order_id.data(), order_id.size());
    lid_request.bSetSubMessage(13, merchant_id.data(), merchant_id.size());
    CMessage lid_reply(pstVersion1);
    if (!Exchange(*log, lid_request, lid_reply)) return 1;
    if (lid_reply.GetMessageA() != 49) {
        log->eWrite(JwLog::kInformation, 0, 13);
        return 1;
    }
    const SubMessage* lid = lid_reply.pstGetSubMessage(8);
    lid_m_text.clear();
    for (unsigned long i = 0; lid && lid->pcData && i < lid->ulDataLen && i < 20; ++i)
        lid_m_text += Printf("%02X", static_cast<unsigned char>(lid->pcData[i]));

    log->eWrite(JwLog::kInformation, 0, 93);
    if (lid_m_text.size() > 40) {
        log->eWrite(JwLog::kError, 0, 78);
        return 1;
    }
    const auto lid_bytes = DecodeHex(lid_m_text);
    if (!lid_bytes) {
        log->eWrite(JwLog::kError, 0, 78);
        return 1;
    }
    CMessage info(40, pstVersion1);
    const std::string currency_text = Printf("%0*d", 3, currency);
    const std::string amount_text = Printf("%0*ld", 12, static_cast<long>(amount));
    const std::string exponent_text = Printf("%d", exponent);
    const std::pair<unsigned, std::string_view> subs[] = {
        {2, order_id},        {3, currency_text}, {4, amount_text},
        {5, exponent_text},   {6, description},
        {8, {reinterpret_cast<const char*>(lid_bytes->data()), lid_bytes->size()}},
        {11, terminal_id},    {12, language}};
    for (const auto& [number, data] : subs) info.bSetSubMessage(number, data.data(), data.size());
    CMessage info_reply(pstVersion1);
    return Exchange(*log, info, info_reply) ? 0 : 1;
}

std::string CCommerceLink1::PurchaseAmount() const {
    return Printf("%0*d", 3, currency) + ", " + Printf("%0*ld", 12, static_cast<long>(amount)) +
           ", " + Printf("%d", -exponent);
}

short CCommerceLink1::GenerateWakeup() {
    auto log = MakeLog();
    log->eWrite(JwLog::kInformation, 0, 90);
    const std::pair<const char*, const std::string*> required[] = {
        {"SetSetUrl", &set_url}, {"SetSuccessUrl", &success_url}, {"SetServiceUrl", &service_url}};
    for (const auto& [name, value] : required) {
        if (value->empty()) {
            log->eWrite(JwLog::kError, 1, 91, name);
            return 1;
        }
    }
    const std::string& diagnostic = diagnostic_url.empty() ? set_url : diagnostic_url;
    const std::string& cancel = cancel_url.empty() ? success_url : cancel_url;
    const std::string& failure = failure_url.empty() ? success_url : failure_url;
    const std::string& query = query_url.empty() ? set_url : query_url;
    const std::string& response = response_url.empty() ? set_url : response_url;

    const std::string inner =
        "MIME-version: 1.0\r\nContent-type: text/plain\r\nContent-length: " +
        std::to_string(description.size()) +
        "\r\nContent-Transfer-Encoding: Binary\r\nSET-Initiation-Type: Payment-Initiation\r\n"
        "SET-SET-URL: " + set_url + "&LIDM=" + lid_m_text + "&ShopperID=" + shopper_id +
        "\r\nSET-Response-URL: " + response + "\r\nSET-Query-URL: " + query +
        "\r\nSET-Success-URL: " + success_url + "\r\nSET-Failure-URL: " + failure +
        "\r\nSET-Cancel-URL: " + cancel + "\r\nSET-Diagnostic-URL: " + diagnostic +
        "\r\nSET-Service-URL: " + service_url + "\r\nSET-Version: 1.0\r\nSET-PurchAmt: " +
        PurchaseAmount() + "\r\nSET-LID_M: " + lid_m_text + "\r\nSET-Brand: " + brand +
        "\r\n\r\n" + description + "\r\n";
    const std::string outer =
        "MIME-version: 1.0\r\nContent-type: application/set-payment-initiation\r\n"
        "Content-length: " + std::to_string(inner.size()) +
        "\r\nContent-Transfer-Encoding: Binary\r\n\r\n" + inner;
    // Either message past its buffer would have been cut short: not a wake-up file to send.
    if (inner.size() >= kBufferSize || outer.size() >= kBufferSize) {
        log->eWrite(JwLog::kError, 1, 89, std::to_string(outer.size()));
        return 1;
    }
    const auto folder = registry::read_string(kHive, kKey, "WakeUpFile");
    if (!folder) {
        log->eWrite(JwLog::kError, 2, 83, kKey, "WakeUpFile");
        return 1;
    }
    const std::string path = folder->substr(0, 260) + shopper_id + ".txt";
    if (path.size() >= 259) {
        log->eWrite(JwLog::kError, 1, 89, std::to_string(path.size()));
        return 1;
    }
    if (!jltweb::SafeFileName(shopper_id)) {
        log->eWrite(JwLog::kError, 2, 87, path, std::to_string(EINVAL));
        return 1;
    }
    // Written beside it and renamed over it, so that the shopper's page never finds it half
    // written.
    static std::atomic<unsigned> written_files{0};
    const std::string part = path + ".part" + std::to_string(::getpid()) + "-" +
                             std::to_string(written_files++);
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        log->eWrite(JwLog::kError, 2, 87, path, std::to_string(errno));
        return 1;
    }
    std::size_t done = 0;
    int error = 0;
    while (done < outer.size() && !error) {
        const ssize_t n = ::write(fd, outer.data() + done, outer.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n == 0) error = EIO;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(part.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(part.c_str());
        log->eWrite(JwLog::kError, 2, 87, path, std::to_string(error));
        return 1;
    }
    return 0;
}

}  // namespace commercelink
