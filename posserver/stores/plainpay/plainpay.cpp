#include "plainpay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "eventlog/eventlog.h"
#include "pipeline/order_extension.h"
#include "registry/registry.h"
#include "win32/clock.h"
#include "win32/file_names.h"

namespace plainpay {

namespace {

constexpr char kDetailsKey[] = "SOFTWARE\\Microsoft\\MerchantServer\\Constants\\PaymentDetails";
constexpr char kMessagesKey[] = "SOFTWARE\\Microsoft\\MerchantServer\\Messages\\usa";
constexpr char kStandardText[] =
    "We cannot process your payment request due to a technical problem.  Please retry by "
    "selecting the checkout option and selecting the 'pay-now' button";
constexpr char kAuthorisationFailure[] = "Authorisation Failure";
constexpr char kStandardMessage[] = "pay_StandardErrorMessage";

// Events: errors carry the system's text, the others the order identifier.
enum Event : std::uint32_t {
    kEntered = 1,
    kOtherEvent = 2,
    kRequestCreate = 3,
    kRequestWrite = 4,
    kRequestShort = 5,
    kRequestMove = 6,
    kAnswerRead = 7,
    kNoAnswer = 8,
    kApproved = 9,
    kCardMissing = 11,
    kCardNotDigits = 12,
    kMerchantNotDigits = 13,
    kCounterOpen = 14,
    kCounterLock = 15,
    kCounterWrite = 16,
    kCounterShort = 17,
    kCounterRead = 18,
    kDetailsKeyMissing = 19,
    kCounterNameMissing = 20,
    kRetriesMissing = 21,
    kTransactionDirMissing = 22,
    kTmpDirMissing = 23,
    kTimeoutsMissing = 24,
    kMessageMissing = 25,
    kMessagesKeyMissing = 26,
    kRefused = 27,
    kFewSlashes = 28,
    kCodeNotNumeric = 29,
    kNoSlashAfterCode = 30,
    kSetPayment = 32,
};

const eventlog::MessageTable& table() {
    static const eventlog::MessageTable t{
        {kEntered, "Payment step entered for order %1."},
        {kOtherEvent, "Payment component called for another event (order %1)."},
        {kRequestCreate, "The request file cannot be created: %1"},
        {kRequestWrite, "The request file cannot be written: %1"},
        {kRequestShort, "The request file was written short: %1"},
        {kRequestMove, "The request file cannot be moved: %1"},
        {kAnswerRead, "The answer file cannot be read: %1"},
        {kNoAnswer, "No answer within the time-outs for order %1."},
        {kApproved, "Order %1 approved."},
        {kCardMissing, "No card number for order %1."},
        {kCardNotDigits, "The card number of order %1 is not all digits."},
        {kMerchantNotDigits, "The merchant number of order %1 is not all digits."},
        {kCounterOpen, "The transaction counter file cannot be opened: %1"},
        {kCounterLock, "The transaction counter file cannot be locked: %1"},
        {kCounterWrite, "The transaction counter cannot be written: %1"},
        {kCounterShort, "The transaction counter was written short: %1"},
        {kCounterRead, "The transaction counter cannot be read: %1"},
        {kDetailsKeyMissing, "The payment details key cannot be opened (order %1)."},
        {kCounterNameMissing, "TransactionNumberFileName is missing (order %1)."},
        {kRetriesMissing, "NumberRetries is missing (order %1)."},
        {kTransactionDirMissing, "TransactionDirectory is missing (order %1)."},
        {kTmpDirMissing, "TransTmpDir is missing (order %1)."},
        {kTimeoutsMissing, "NumberTimeouts is missing (order %1)."},
        {kMessageMissing, "A payment message text is missing (order %1)."},
        {kMessagesKeyMissing, "The payment messages key cannot be opened (order %1)."},
        {kRefused, "Order %1 refused."},
        {kFewSlashes, "The answer for order %1 has too few fields."},
        {kCodeNotNumeric, "The answer for order %1 has a response code that is not numeric."},
        {kNoSlashAfterCode, "The answer for order %1 has no field after its response code."},
        {kSetPayment, "Order %1 is a SET payment: left to the SET components."},
    };
    return t;
}

bool isSystemError(std::uint32_t id) {
    return (id >= kRequestCreate && id <= kAnswerRead) || (id >= kCounterOpen && id <= kCounterRead);
}

// Removes the request record's two places when the payment ends, however it ends: a small child
// process waits on a pipe that only this process holds open, so a host killed mid-wait (whose
// own clean-up never runs) still leaves no card record behind.
class RecordGuard {
  public:
    RecordGuard(std::string written, std::string delivered)
        : written_(std::move(written)), delivered_(std::move(delivered)) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        const char* const paths[] = {written_.c_str(), delivered_.c_str()};
        child_ = ::fork();
        if (child_ == 0) {
            // Only async-signal-safe calls here: the host may have other threads. Nothing else
            // of the host's stays open in here, other orders' pipe ends above all, or their
            // guards would wait on this one.
            if (ends[0] > 0) ::close_range(0, static_cast<unsigned>(ends[0]) - 1, 0);
            ::close_range(static_cast<unsigned>(ends[0]) + 1, ~0u, 0);
            char byte;
            while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
            }
            for (const char* path : paths) ::unlink(path);
            ::_exit(0);
        }
        ::close(ends[0]);
        if (child_ < 0) {
            ::close(ends[1]);
            return;
        }
        hold_ = ends[1];
    }
    RecordGuard(const RecordGuard&) = delete;
    RecordGuard& operator=(const RecordGuard&) = delete;
    ~RecordGuard() {
        ::unlink(written_.c_str());
        ::unlink(delivered_.c_str());
        if (hold_ < 0) return;
        ::close(hold_);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

  private:
    std::string written_, delivered_;
    pid_t child_ = -1;
    int hold_ = -1;
};

// One order's payment: the events it reports and the error it leaves.
class Payment {
  public:
    Payment(eventlog::EventSource& events, void* order) : events_(events), order_(order) {}

    void Run();
    void Other() {
        orderId_ = attr(order_, "order_id", 32);
        report(kOtherEvent);
    }

  private:
    void report(std::uint32_t id, int error = 0) {
        const std::string data = isSystemError(id) ? std::string(std::strerror(error)) : orderId_;
        const std::array<std::string, 1> strings{data};
        events_.Report(isSystemError(id) ? eventlog::Type::kError : eventlog::Type::kInformation,
                       id, strings);
    }
    // The shopper text of the message name, or the fixed standard text.
    std::string message(const char* name) {
        if (!registry::key_exists(registry::Hive::LocalMachine, kMessagesKey)) {
            report(kMessagesKeyMissing);
            return kStandardText;
        }
        auto text = registry::read_string(registry::Hive::LocalMachine, kMessagesKey, name);
        if (!text) {
            report(kMessageMissing);
            return kStandardText;
        }
        return text->substr(0, 254);
    }
    void fail(std::uint32_t id, int error = 0, const char* text = kStandardMessage) {
        report(id, error);
        setError(message(text));
    }
    void setError(const std::string& text) { Ext_setError(order_, text.c_str(), 2, 1); }
    std::string attr(void* object, const char* name, std::size_t size) {
        std::vector<char> buffer(size + 1, '\0');
        Ext_getAttr(object, name, buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }
    std::optional<std::string> setting(const char* name, std::uint32_t missing) {
        auto value = registry::read_string(registry::Hive::LocalMachine, kDetailsKey, name);
        if (!value) {
            if (auto n = registry::read_integer(registry::Hive::LocalMachine, kDetailsKey, name))
                value = std::to_string(*n);
        }
        if (!value) fail(missing);
        return value;
    }
    std::optional<int> count(const char* name, std::uint32_t missing) {
        auto text = setting(name, missing);
        if (!text) return std::nullopt;
        int n = 0;
        const std::string digits = text->substr(0, 4);
        std::from_chars(digits.data(), digits.data() + digits.size(), n);
        return n < 0 ? 0 : n;
    }
    std::optional<std::uint32_t> drawNumber();
    bool writeRequest(const std::string& path, std::uint32_t number);
    void awaitAnswer(const std::string& delivered, const std::string& answer, int timeouts);

    eventlog::EventSource& events_;
    void* order_;
    std::string orderId_;
};

std::optional<std::uint32_t> Payment::drawNumber() {
    const auto path = setting("TransactionNumberFileName", kCounterNameMissing);
    if (!path) return std::nullopt;
    const auto retries = count("NumberRetries", kRetriesMissing);
    if (!retries) return std::nullopt;
    const std::string name = win32::map_file_name(path->substr(0, 260));
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fail(kCounterOpen, errno);
        return std::nullopt;
    }
    // An open file description's lock: it also keeps out concurrent orders of this process.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 8;
    bool locked = false;
    int lockError = EAGAIN;
    for (int attempt = 0; attempt < *retries && !locked; ++attempt) {
        if (attempt > 0) win32::clock::sleep_ms(100);
        locked = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
        if (!locked) lockError = errno;
    }
    if (!locked) {
        ::close(fd);
        fail(kCounterLock, lockError);
        return std::nullopt;
    }
    std::optional<std::uint32_t> result;
    char digits[8];
    const ssize_t got = ::pread(fd, digits, sizeof digits, 0);
    if (got < 0) {
        fail(kCounterRead, errno);
    } else {
        std::uint32_t number = 0;
        std::from_chars(digits, digits + got, number);
        const std::string next = NextCounter(number);
        const ssize_t put = ::pwrite(fd, next.data(), next.size(), 0);
        if (put < 0)
            fail(kCounterWrite, errno);
        else if (static_cast<std::size_t>(put) != next.size())
            fail(kCounterShort, EIO);
        else
            result = number;
    }
    lock.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &lock);
    ::close(fd);
    return result;
}

bool Payment::writeRequest(const std::string& path, std::uint32_t number) {
    // The record holds the card number: owner-only from the moment it exists.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(kRequestCreate, errno);
        return false;
    }
    ::fchmod(fd, 0600);
    const auto discard = [&] {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    };

    RequestFields fields;
    fields.number = number;
    const std::string typedCard = attr(order_, "_cc_number", 22);
    fields.expiryYear = attr(order_, "_cc_expyear", 4);
    Ext_getIntAttr(order_, "_cc_expmonth", &fields.expiryMonth);
    Ext_getIntAttr(order_, "_total_total", &fields.total);
    fields.orderId = orderId_;
    void* item = nullptr;
    std::string typedMerchant;
    if (Ext_nthItem(order_, &item, 0) == 0) typedMerchant = attr(item, "_product_merchant_no", 15);

    if (typedCard.empty()) {
        fail(kCardMissing, 0, "pay_CardMustbeEntered");
        return discard();
    }
    fields.card = CleanNumber(typedCard);
    if (!AllDigits(fields.card)) {
        fail(kCardNotDigits, 0, "pay_CardAllDigits");
        return discard();
    }
    fields.merchantNumber = CleanNumber(typedMerchant);
    if (!AllDigits(fields.merchantNumber)) {
        fail(kMerchantNotDigits);
        return discard();
    }
    const auto now = win32::clock::local_now();
    fields.hour = now.hour;
    fields.minute = now.minute;
    fields.day = now.day;
    fields.month = now.month;
    const std::string record = BuildRequestRecord(fields);
    const ssize_t put = ::write(fd, record.data(), record.size());
    if (put < 0) {
        fail(kRequestWrite, errno);
        return discard();
    }
    if (static_cast<std::size_t>(put) != record.size()) {
        fail(kRequestShort, EIO);
        return discard();
    }
    ::close(fd);
    return true;
}

void Payment::awaitAnswer(const std::string& delivered, const std::string& answerPath,
                          int timeouts) {
    std::optional<std::string> contents;
    for (int i = 0; i < timeouts && !contents; ++i) {
        win32::clock::sleep_ms(1000);
        if (::access(answerPath.c_str(), F_OK) != 0) continue;
        const int fd = ::open(answerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            report(kAnswerRead, errno);
            continue;
        }
        // The authorizer may still be writing: a write lock of its own keeps us out.
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            report(kAnswerRead, errno);
            ::close(fd);
            continue;
        }
        std::string buffer(kAnswerMaxRead, '\0');
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        const int error = errno;
        ::close(fd);
        if (got < 0) {
            report(kAnswerRead, error);
            continue;
        }
        buffer.resize(static_cast<std::size_t>(got));
        contents = std::move(buffer);
    }
    // The delivered request holds the card number: it never outlives the transaction.
    ::unlink(delivered.c_str());
    if (!contents) {
        fail(kNoAnswer);
        return;
    }
    ::unlink(answerPath.c_str());
    const Answer answer = ParseAnswer(*contents);
    if (answer.failedEvent) {
        fail(static_cast<std::uint32_t>(answer.failedEvent));
    } else if (answer.approved()) {
        Ext_setAttr(order_, "_payment_auth_code", answer.authCode().c_str());
        report(kApproved);
    } else {
        setError(std::string(kAuthorisationFailure) + ": " + answer.text);
        report(kRefused);
    }
}

void Payment::Run() {
    orderId_ = attr(order_, "order_id", 32);
    report(kEntered);
    if (attr(order_, "payment_type", 6) == "SET") {
        report(kSetPayment);
        return;
    }
    if (!registry::create_key(registry::Hive::LocalMachine, kDetailsKey, "")) {
        fail(kDetailsKeyMissing);
        return;
    }
    const auto number = drawNumber();
    if (!number) return;
    const auto timeouts = count("NumberTimeouts", kTimeoutsMissing);
    if (!timeouts) return;
    const auto transactionDir = setting("TransactionDirectory", kTransactionDirMissing);
    if (!transactionDir) return;
    const auto tmpDir = setting("TransTmpDir", kTmpDirMissing);
    if (!tmpDir) return;

    char name[16];
    std::snprintf(name, sizeof name, "%0*u", 8, static_cast<unsigned>(*number));
    const std::string written = win32::map_file_name(*tmpDir + name + ".aut");
    const std::string delivered = win32::map_file_name(*transactionDir + "\\" + name + ".aut");
    const std::string answer = win32::map_file_name(*transactionDir + name + ".rsp");
    const RecordGuard guard(written, delivered);
    if (!writeRequest(written, *number)) return;
    if (::rename(written.c_str(), delivered.c_str()) != 0) {
        const int error = errno;
        ::unlink(written.c_str());
        fail(kRequestMove, error);
        return;
    }
    awaitAnswer(delivered, answer, *timeouts);
}

eventlog::EventSource& events() {
    static eventlog::EventSource source("payment", table());
    return source;
}

int callback(void*, void* order, int event) {
    if (event != kPaymentEvent) {
        Payment(events(), order).Other();
        return 0;
    }
    Payment(events(), order).Run();
    return 0;
}

}  // namespace

std::string CleanNumber(std::string_view typed) {
    std::string out;
    for (const char c : typed)
        if (c != ' ' && c != '-' && c != '\f' && c != '\n' && c != '\r' && c != '\t') out += c;
    return out;
}

bool AllDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string NextCounter(std::uint32_t number) {
    char out[16];
    std::snprintf(out, sizeof out, "%08u", static_cast<unsigned>((number + 1) % 100000000u));
    return out;
}

std::string BuildRequestRecord(const RequestFields& f) {
    int year = 0;
    if (f.expiryYear.size() > 2)
        std::from_chars(f.expiryYear.data() + 2, f.expiryYear.data() + f.expiryYear.size(), year);
    char cardBlock[64];
    std::snprintf(cardBlock, sizeof cardBlock, "\x1f%s\x1f%02d%02d\x1f", f.card.c_str(),
                  year % 100, f.expiryMonth % 100);
    char record[kRequestSize + 1];
    std::snprintf(record, sizeof record,
                  "%04u/%-40.40s/%012d/A/T/P/%02d%02d/000000000000//%02d%02d//%-32.32s//////////"
                  "%-15.15s//////",
                  static_cast<unsigned>(f.number % 9999 + 1), cardBlock, f.total, f.hour,
                  f.minute, f.day, f.month, f.orderId.c_str(), f.merchantNumber.c_str());
    return std::string(record, kRequestSize);
}

std::string Answer::authCode() const { return text.size() > 10 ? text.substr(10, 30) : ""; }

Answer ParseAnswer(std::string_view contents) {
    Answer a;
    std::size_t pos = 0;
    for (int slashes = 0; slashes < 14; ++slashes) {
        pos = contents.find('/', pos);
        if (pos == std::string_view::npos) {
            a.failedEvent = kFewSlashes;
            return a;
        }
        ++pos;
    }
    if (contents.size() < pos + 2 || !AllDigits(contents.substr(pos, 2))) {
        a.failedEvent = kCodeNotNumeric;
        return a;
    }
    a.code = (contents[pos] - '0') * 10 + (contents[pos + 1] - '0');
    const std::size_t slash = contents.find('/', pos + 2);
    if (slash == std::string_view::npos) {
        a.failedEvent = kNoSlashAfterCode;
        return a;
    }
    std::string_view text = contents.substr(slash + 1, 40);
    // The text ends where the answer does: at its line end or terminating zero.
    text = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
    a.text = std::string(text);
    return a;
}

}  // namespace plainpay

extern "C" int initplainpay() {
    return Ext_initComponent("plainpay", 0, plainpay::callback, nullptr);
}
