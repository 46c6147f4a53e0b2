#pragma once
// What the transaction form keeps for one submission and its follow-ups: the request and answer,
// the off-line group choices, the purchase-card line items, the VAT rate text and the look-up
// files. The form's submit, receipt, report, line-item and look-up code share it.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "purchase/line_items.h"
#include "win32/timers.h"

namespace station {

// Request checks and PIN entry.
inline constexpr unsigned kSwipeDebitFirst = 11256, kAskZeroAmount = 11780, kDebitCardName = 11949,
                          kAmexName = 11952, kNoWorkingKey = 11981, kPinNoAnswer = 11984,
                          kPinNoSession = 11985, kPinRefused = 11986, kPinCancelled = 11987,
                          kPinTimeOut = 11988, kPinFailed = 11989, kPinEmpty = 11990,
                          kNoPinPad = 12034, kPickRequired = 14014, kFieldRequired = 14015,
                          kAskAmexGroup = 15015;
inline constexpr const char* kLengthExact = "%s field should contain %u characters !";
inline constexpr const char* kLengthAtLeast = "%s field should contain at least %u characters !";
inline constexpr const char* kDebitFeeQuestion =
    "A debit fee of %.2f will be added to the Total amount.";
inline constexpr const char* kExceedsAuthQuestion =
    "Exceeds original authorization (not CPS compliant) !\nDo you wish to continue?";
inline constexpr int kWorkingKeyAnswerSize = 64, kPinBlockSize = 16;

// Answers.
inline constexpr unsigned kAnswerDeclined = 11259, kAnswerError = 11260, kAnswerEmpty = 11261,
                          kRequestFailed = 11381, kTipAccepted = 11382, kTipRefused = 11383,
                          kApprovalDate = 11399, kAddedToGroup = 11781, kApprovalTime = 11910,
                          kTrainingDialling = 12005, kTrainingWaiting = 12006, kTipLine = 15059;
inline constexpr int kClearButtonId = 6409, kSubmitButtonId = 6410, kSubmitAnswerSize = 255,
                     kTipAnswerSize = 32, kSubmitTimer = 3, kSubmitTimerMs = 1000,
                     kTrainingWaitMs = 3000;

// Receipts and reports.
inline constexpr unsigned kNoReceiptPrinter = 11955, kReceiptTooSmall = 11956,
                          kReceiptPrinterFailed = 11980, kNoReportPrinter = 12025,
                          kReportPrinterFailed = 15070, kReportFileFailed = 15071;
inline constexpr int kReceiptLines = 32, kReceiptMaxPages = 10, kReportMaxPages = 50,
                     kReportReadLimit = 254;

// Line items.
inline constexpr unsigned kSendingLineItems = 15040,
                          kLineItemRefused = 15041;
inline constexpr int kLineItemListId = 6414, kVisaColumns = 12, kMasterCardColumns = 7;

// VAT rates and look-ups.
inline constexpr unsigned kVatSection = 11653, kVatCountKey = 11654, kVatItemKey = 11655,
                          kVatDuplicate = 15054, kCustomerFileFailed = 15069;

struct SubmissionState {
    std::string request, answer;
    std::string approval, reference;
    // The clerk's off-line group choices of this submission: added to the group, and the group
    // to be transmitted now.
    bool addedToGroup = false, transmitGroup = false;
    // The request being sent carries line items (the page counted them).
    bool carriesLineItems = false;
    bool busy = false, running = false;
    // The page's request was answered and the page not cleared since: Submit stays off, and the
    // next card starts the next sale.
    bool answered = false;
    // The control the submission left the focus on (Clear 6409 after an answer, the field to
    // correct after a refused request); 0: none.
    int focusedControl = 0;
    win32::timers::TimerId timer = 0;
    // The tip dialog: the amount text of OK, or false on Cancel.
    std::function<bool(std::string& amount)> askTip;
    // The most recently stored request line and answer record line of a list kind's
    // transactions list (empty when none).
    std::function<std::pair<std::string, std::string>(int listKind)> lastStored;
    // The frame sends the grouped off-line transactions.
    std::function<void()> sendGroupedOffline;
};

// The look-up files the form reads (customers and countries).
struct LookupFiles {
    std::string customerPath, countryPath;
    std::FILE* customer = nullptr;
    std::FILE* country = nullptr;
    int count = 0;
    std::string lastCustomer;
    ~LookupFiles();
};

// Field n of a look-up record line (see the readers): field 0 within the line's first 32
// bytes, a later field after n separators up to the next quote or comma.
std::string ExtractRecordField(const std::string& separator, const std::string& line, int n);

}  // namespace station
