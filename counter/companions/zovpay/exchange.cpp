#include "exchange.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "pipeline/pipeline.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/request_files.h"

namespace zovpay {
namespace {

constexpr const char* kSep = "\",\"";
constexpr std::int64_t kPickUpSeconds = 300, kAnswerSeconds = 500;
constexpr int kLookMs = 500;

const int kSaleLayout[] = {13, 18, 3, 27, 6, 41, 4};
const int kVoidLayout[] = {13, 18, 3, 27, 6, 8};
const int kReturnLayout[] = {13, 18, 3, 27, 6};
const int kForceLayout[] = {13, 18, 3, 27, 6, 8, 41, 4};

struct Kind {
    const char* code;
    const int* fields;
    int count;
};
const Kind kKinds[] = {
    {"C4", kSaleLayout, 7},  {"CO", kSaleLayout, 7},   {"C1", kSaleLayout, 7},
    {"C2", kVoidLayout, 6},  {"C3", kReturnLayout, 5}, {"CR", kVoidLayout, 6},
    {"C5", kForceLayout, 8}, {"C6", kSaleLayout, 7},
};

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A value goes into a request only when it cannot end its field or line.
bool Plain(const std::string& value) { return value.find_first_of("\"\r\n") == std::string::npos; }

// Appends a value, or reports it: developer error 0 naming the key or property.
bool Append(std::string& request, const std::string& value, const char* name, CDevError& dev,
            std::int32_t& result) {
    if (!Plain(value)) {
        result = dev.Report(0, std::string("Field=") + name);
        return false;
    }
    request += value;
    return true;
}

// The month of an expiry field: 1 to 12 or a month name; 0 when neither.
int MonthOf(const std::string& text) {
    const int m = std::atoi(text.c_str());
    return m >= 1 && m <= 12 ? m : MonthFromName(text);
}

std::string TwoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%.02d", n);
    return text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::int64_t Seconds() { return win32::clock::elapsed_ms() / 1000; }

// Watches a directory for names that come and go; without a watch the waits only sleep.
class DirectoryWatch {
  public:
    explicit DirectoryWatch(const std::string& dir) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, dir.c_str(),
                                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                                IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DirectoryWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // At most 500 ms, less when a name changes (the platform clock's wait under a manual clock).
    void Wait() {
        if (fd_ < 0 || win32::clock::is_manual()) {
            win32::clock::sleep_ms(kLookMs);
            return;
        }
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, kLookMs);
        char events[4096];
        while (::read(fd_, events, sizeof events) > 0) {
        }
    }

  private:
    int fd_ = -1;
};

}  // namespace

int MonthFromName(const std::string& text) {
    static const char* const kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
        if (text == kNames[i]) return i + 1;
    return 0;
}

bool GetKindLayout(int kind, const int*& codes, int& count, std::string& tranCode) {
    if (kind < 0 || kind >= static_cast<int>(std::size(kKinds))) return false;
    codes = kKinds[kind].fields;
    count = kKinds[kind].count;
    tranCode = kKinds[kind].code;
    return true;
}

int ReadOrderField(com::Object* orderForm, const std::string& key, std::string& value) {
    value.clear();
    pipeline::IDictionary* d = nullptr;
    if (com::Failed(pipeline::QueryDictionary(orderForm, &d))) return 0;
    com::Variant v;
    if (com::Failed(pipeline::GetDictionaryValue(d, key, v))) return 1;
    std::int32_t n = 0;
    if (v.text())
        value = *v.text();
    else if (com::Succeeded(com::ToInt32(v, n)) && !v.empty())
        value = std::to_string(n);
    return 0;
}

COrderWrapper::COrderWrapper(com::Object* orderForm, CDevError& dev, int& result) {
    result = 0;
    std::pair<const char*, std::string*> fields[] = {
        {"tran_code", &tranCode},        {"merch_code", &merchantCode},
        {"comment_field", &comment},     {"_cc_number", &cardNumber},
        {"_cc_expyear", &expYear},       {"_cc_expmonth", &expMonth},
        {"_total_total", &orderTotal},   {"bill_to_zip", &billZip},
        {"bill_to_street", &billStreet}, {"clerk_field", &clerk},
        {"_cc_swipedata", &swipeData},
    };
    for (auto& [key, field] : fields) {
        if (ReadOrderField(orderForm, key, *field) != 0) {
            dev.Report(25, key);
            result = 1;
            return;
        }
    }
}

COrderWrapper::COrderWrapper(std::string tranCode_, std::string merchantCode_, std::string clerk_,
                             std::string comment_, std::string cardNumber_, std::int32_t expYear_,
                             std::int32_t expMonth_, std::string swipeData_, double orderTotal_,
                             std::string billZip_, std::string billStreet_,
                             std::string requestText_, std::string refApprovalCode_)
    : tranCode(std::move(tranCode_)),
      merchantCode(std::move(merchantCode_)),
      clerk(std::move(clerk_)),
      comment(std::move(comment_)),
      cardNumber(std::move(cardNumber_)),
      expYear(std::to_string(expYear_)),
      expMonth(std::to_string(expMonth_)),
      swipeData(std::move(swipeData_)),
      orderTotal(Format("%.2f", orderTotal_)),
      billZip(std::move(billZip_)),
      billStreet(std::move(billStreet_)),
      requestText(std::move(requestText_)),
      refApprovalCode(std::move(refApprovalCode_)) {}

CZOVTx::CZOVTx(RequestNumberPool* pool) : pool_(pool) {
    if (!pool) throw std::runtime_error("CZOVTx::CZOVTx failed");
}

void CZOVTx::GetRequestLayout(const int*&, int&, std::string&) {}

std::string CZOVTx::RequestFileName(const std::string& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "\\vandr%03d.req", number);
    return dir + name;
}

std::string CZOVTx::AnswerFileName(const std::string& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "\\vandr%03d.ans", number);
    return dir + name;
}

std::int32_t CZOVTx::Run(const CContextWrapper& settings, COrderWrapper& order,
                         std::string& approvalCode, CDevError& dev, CUserError& user) {
    try {
        const int* codes = nullptr;
        int count = 0;
        std::string code;
        GetRequestLayout(codes, count, code);
        std::string request = "\"" + code + kSep;
        CZOVTxStringBuilder builder;
        if (const std::int32_t r =
                builder.BuildFields(settings, order, dev, user, codes, count, request))
            return r;
        order.requestText = request;
        return Exchange(request, settings, order, approvalCode, dev, user, true);
    } catch (...) {
        return 1;
    }
}

std::int32_t CZOVTxStringBuilder::BuildFields(const CContextWrapper&, const COrderWrapper& order,
                                              CDevError& dev, CUserError&, const int* codes,
                                              int count, std::string& request) {
    std::int32_t result = 0;
    for (int i = 0; i < count; ++i) {
        switch (codes[i]) {
            case 13:
                if (order.merchantCode.empty()) return dev.Report(2, "");
                request += "~";
                if (!Append(request, order.merchantCode, "Merch_Code", dev, result)) return result;
                request += "~";
                if (!Append(request, order.clerk, "Clerk_Field", dev, result)) return result;
                break;
            case 18:
                if (!Append(request, order.comment, "Comment_Field", dev, result)) return result;
                break;
            case 3:
                if (order.cardNumber.empty()) return dev.Report(3, "");
                if (!Append(request, order.cardNumber, "CC_Number", dev, result)) return result;
                break;
            case 27: {
                if (order.expYear.empty() || order.expYear.size() > 2)
                    return dev.Report(12, order.expYear);
                request += TwoDigits(std::atoi(order.expYear.c_str()));
                const int month = MonthOf(order.expMonth);
                if (month == 0) return dev.Report(13, order.expMonth);
                request += TwoDigits(month);
                if (!Append(request, order.swipeData, "CC_Swipe_Data", dev, result)) return result;
                break;
            }
            case 6: {
                const double total = std::strtod(order.orderTotal.c_str(), nullptr);
                if (!(total > 0)) return dev.Report(14, Format("Order amount: %.2f", total));
                if (!Append(request, order.orderTotal, "Order_Total", dev, result)) return result;
                break;
            }
            case 41:
                if (!Append(request, order.billZip, "Bill_To_ZIP", dev, result)) return result;
                break;
            case 4:
                if (!Append(request, order.billStreet, "Bill_To_St", dev, result)) return result;
                break;
            case 8:
                if (!order.refApprovalCode.empty()) {
                    request += "~";
                    if (!Append(request, order.refApprovalCode, "Approval_Code", dev, result))
                        return result;
                    request += "~";
                }
                break;
            case 38:
                if (!Append(request, order.swipeData, "CC_Swipe_Data", dev, result)) return result;
                break;
            default:
                break;
        }
        request += kSep;
    }
    return 0;
}

std::int32_t CZOVCommerceServerTx::Run(const CContextWrapper& settings, COrderWrapper& order,
                                       std::string& approvalCode, CDevError& dev,
                                       CUserError& user) {
    try {
        std::int32_t result = 0;
        const bool tranFromOrder = settings.tranCode == "*";
        const std::string tran = tranFromOrder ? order.tranCode : settings.tranCode;
        if (tran.empty()) return dev.Report(1, "");
        std::string request = "\"";
        if (!Append(request, tran, tranFromOrder ? "tran_code" : "Tran_Code", dev, result))
            return result;
        request += kSep;
        if (settings.merchantCode == "*") {
            if (order.merchantCode.empty()) return dev.Report(2, "");
            request += "~";
            if (!Append(request, order.merchantCode, "merch_code", dev, result)) return result;
            request += "~";
        } else {
            if (settings.merchantCode.empty()) return dev.Report(2, "");
            char merchant[300];
            std::snprintf(merchant, sizeof merchant, "~%4s~",
                          settings.merchantCode.substr(0, 256).c_str());
            if (!Append(request, merchant, "Merch_Code", dev, result)) return result;
        }
        if (!Append(request, order.clerk, "clerk_field", dev, result)) return result;
        request += kSep;
        if (!Append(request, order.comment, "comment_field", dev, result)) return result;
        request += kSep;
        if (!Append(request, order.cardNumber, "_cc_number", dev, result)) return result;
        request += kSep;
        std::string year = order.expYear;
        if (year.size() == 4) year = year.substr(2);
        if (year.size() != 2) return dev.Report(12, order.expYear);
        if (!Append(request, year, "_cc_expyear", dev, result)) return result;
        const int month = MonthOf(order.expMonth);
        if (month == 0) return dev.Report(13, order.expMonth);
        request += TwoDigits(month);
        if (!Append(request, order.swipeData, "_cc_swipedata", dev, result)) return result;
        request += kSep;
        const double amount = std::strtod(order.orderTotal.c_str(), nullptr) * 0.01;
        if (!(amount > 0)) return dev.Report(14, Format("Order amount: %.2f", amount));
        request += Format("%.2f", amount) + kSep;
        if (settings.avsMode > 0) {
            if (!Append(request, order.billZip, "bill_to_zip", dev, result)) return result;
            request += kSep;
            if (!Append(request, order.billStreet, "bill_to_street", dev, result)) return result;
        }
        request += "\"\n";
        return Exchange(request, settings, order, approvalCode, dev, user, true);
    } catch (...) {
        return 1;
    }
}

CZOVGenericTx::CZOVGenericTx(RequestNumberPool* pool, int kind) : CZOVTx(pool) {
    GetKindLayout(kind, codes_, count_, tranCode_);
}

void CZOVGenericTx::GetRequestLayout(const int*& codes, int& count, std::string& tranCode) {
    codes = codes_;
    count = count_;
    tranCode = tranCode_;
}

std::int32_t CZOVReqAnsTx::Run(const CContextWrapper& settings, COrderWrapper& order,
                               std::string& approvalCode, CDevError& dev, CUserError& user) {
    try {
        approvalCode.clear();
        return Exchange(order.requestText, settings, order, approvalCode, dev, user, false);
    } catch (...) {
        return 1;
    }
}

std::int32_t CZOVTx::Exchange(const std::string& request, const CContextWrapper& settings,
                              COrderWrapper& order, std::string& approvalCode, CDevError& dev,
                              CUserError& user, bool interpret) {
    if (request.empty()) return dev.Report(32, "");
    int number = 0;
    const int written = WriteRequest(request, settings, number, dev);
    if (written == 1) return dev.Report(0, "");
    if (written == 2) return dev.Report(0, "No request number free.");
    std::string answer;
    const int waited = WaitForAnswer(answer, settings, number);
    order.answerText = answer;
    if (waited == kAnswerNotOpened) return dev.Report(10, "");
    if (waited == kRequestNotTaken) return dev.Report(36, "");
    if (waited == kNoAnswer) return dev.Report(11, "");
    return interpret ? ProcessAnswer(settings, approvalCode, dev, user, answer) : 0;
}

int CZOVTx::WriteRequest(const std::string& request, const CContextWrapper& settings, int& number,
                         CDevError&) {
    number = pool_->TakeNumber();
    if (number == 0) return 2;
    // A stale answer of this number must not be read as the answer to this request.
    ::unlink(win32::map_file_name(AnswerFileName(settings.requestDir, number)).c_str());
    const std::string path = win32::map_file_name(RequestFileName(settings.requestDir, number));
    std::string bytes;
    for (char16_t unit : com::ToUtf16(request)) bytes += static_cast<char>(unit & 0xFF);
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    if (!win32::prepare_request_directory(dir.empty() ? "." : dir) ||
        !win32::write_request_file(path, bytes)) {
        pool_->ReleaseNumber(number);
        return 1;
    }
    return 0;
}

int CZOVTx::WaitForAnswer(std::string& answer, const CContextWrapper& settings, int number) {
    answer.clear();
    const std::string requestPath =
        win32::map_file_name(RequestFileName(settings.requestDir, number));
    const std::string answerPath =
        win32::map_file_name(AnswerFileName(settings.requestDir, number));
    const std::string dir = requestPath.substr(0, requestPath.rfind('/') + 1);
    DirectoryWatch watch(dir.empty() ? std::string(".") : dir);
    int result = kAnswerRead;
    bool lateAnswerPossible = false;

    std::int64_t start = Seconds();
    while (Exists(requestPath)) {
        if (Seconds() - start > kPickUpSeconds) {
            // Gone already: the engine took it at the last moment and may still answer.
            lateAnswerPossible = ::unlink(requestPath.c_str()) != 0;
            result = kRequestNotTaken;
            break;
        }
        watch.Wait();
    }
    if (result == kAnswerRead) {
        start = Seconds();
        while (!Exists(answerPath)) {
            if (Seconds() - start > kAnswerSeconds) {
                result = kNoAnswer;
                lateAnswerPossible = true;
                break;
            }
            watch.Wait();
        }
    }
    if (result == kAnswerRead) {
        win32::clock::sleep_ms(100);  // the engine closes the file it has just written
        const int fd = ::open(answerPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            result = kAnswerNotOpened;
        } else {
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) answer.assign(buffer, strnlen(buffer, static_cast<std::size_t>(n)));
            ::close(fd);
            ::unlink(answerPath.c_str());
        }
    }
    if (lateAnswerPossible)
        pool_->ReleaseAfterLateAnswer(number, answerPath);
    else
        pool_->ReleaseNumber(number);
    return result;
}

std::int32_t CZOVTx::ProcessAnswer(const CContextWrapper& settings, std::string& approvalCode,
                                   CDevError& dev, CUserError& user, const std::string& answer) {
    const std::size_t at = !answer.empty() && answer[0] == '"' ? 1 : 0;
    const char status = at < answer.size() ? answer[at] : '\0';
    if (status == 'N' || status == 'n') return user.Report(0, "");
    if (status != 'Y' && status != 'y' && status != 'Q' && status != 'q') return dev.Report(20, "");
    approvalCode = answer.substr(at + 1);
    const int m = settings.avsMode;
    if (m < 2 || m > 4) return 0;
    const char avs = approvalCode.size() >= 7 ? approvalCode[6] : '\0';
    bool pass = false;
    switch (avs) {
        case 'X':
            pass = true;
            break;
        case 'Y':
            pass = m <= 3;
            break;
        case 'A':
        case 'W':
        case 'Z':
            pass = m == 2;
            break;
        case 'N':
            pass = false;
            break;
        case '"':
            return dev.Report(18, "");
        case 'E':
            return dev.Report(15, "");
        case 'R':
            return dev.Report(16, "");
        case 'U':
            return dev.Report(17, "");
        default:
            return dev.Report(19, "");
    }
    if (pass) return 0;
    char extra[48];
    std::snprintf(extra, sizeof extra, "level %d failed:%c", m, avs);
    return dev.Report(21, extra);
}

std::unique_ptr<CZOVTx> CZOVCommerceServerTxFactory::CreateTransaction() {
    return std::make_unique<CZOVCommerceServerTx>(pool_);
}
std::unique_ptr<CDevError> CZOVCommerceServerTxFactory::CreateDevError() {
    return std::make_unique<CCommerceServerDevError>();
}
std::unique_ptr<CUserError> CZOVCommerceServerTxFactory::CreateUserError() {
    return std::make_unique<CCommerceServerUserError>(orderForm_, context_);
}
std::unique_ptr<CZOVTx> CZOVGenericTxFactory::CreateTransaction() {
    return std::make_unique<CZOVGenericTx>(pool_, kind_);
}
std::unique_ptr<CDevError> CZOVGenericTxFactory::CreateDevError() {
    return std::make_unique<COLEAutomationDevError>();
}
std::unique_ptr<CUserError> CZOVGenericTxFactory::CreateUserError() {
    return std::make_unique<COLEAutomationUserError>();
}

}  // namespace zovpay
