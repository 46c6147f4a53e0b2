#include "errors.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "pipeline/pipeline.h"

namespace zovpay {
namespace {

struct DevErrorText {
    const char* message;
    int severity;
};

const std::map<int, DevErrorText>& DevErrors() {
    static const std::map<int, DevErrorText> table{
        {0, {"An error occurred.", 3}},
        {1, {"Transaction code field could not be retrieved or was empty.", 3}},
        {2, {"Merchant code field could not be retrieved or was empty.", 3}},
        {3, {"Credit card field _cc_number not found in order.", 3}},
        {4, {"Expiration year field _cc_expyear not found in order.", 3}},
        {5, {"Expiration month field _cc_expmonth not found in order.", 3}},
        {6, {"Order total amount field _total_total not found in order.", 3}},
        {7, {"Zip code field bill_to_zip not found in order.", 2}},
        {8, {"Street address field bill_to_street not found in order.", 2}},
        {10, {"There was a problem opening the ANS (answer) file.", 3}},
        {11, {"Timed out waiting for ANS (answer) file.", 3}},
        {12, {"Unknown credit card expiry year format.", 3}},
        {13, {"Unknown credit card expiry month format.", 3}},
        {14, {"Order total too small.", 3}},
        {15, {"AVS edit error.", 2}},
        {16, {"AVS retry error.", 2}},
        {17, {"AVS unavailable.", 2}},
        {18, {"No AVS response.", 2}},
        {19, {"Unrecognised AVS response.", 2}},
        {20, {"Unrecognised Vandrell response.", 3}},
        {21, {"AVS Error: ", 2}},
        {23, {"AVS mode must be between 0 and 4. Value=", 0}},
        {25, {"Failed to read field from Commerce Server Order object. Field=", 0}},
        {26, {"Merchant code cannot be an empty string.", 0}},
        {27, {"Transacation code cannot be an empty string.", 0}},
        {28, {"Credit Card expiry year cannot be negative. Value =", 0}},
        {29, {"Credit Card expiry month must be in range 1-12. Value =", 0}},
        {30, {"Credit Card number string cannot be empty.", 0}},
        {31, {"The request directory cannot be an empty string.", 0}},
        {32,
         {"An attempt has been made to pass an empty transaction request string for "
          "processing.",
          0}},
        {33, {"Approval Code String Cannot be an empty string.", 0}},
        {36,
         {"Timed out waiting for request file to be processed. Check the request directories "
          "for the control and Vandrell match.",
          0}},
    };
    return table;
}

// User-error codes: message, order-form list and message name.
struct UserErrorText {
    const char* message;
    const char* list;
    const char* messageName;
};
const UserErrorText kUserErrors[] = {
    {"The transaction was denied.", "_Purchase_Errors", "pur_badpayment"},
};

}  // namespace

std::string DevErrorMessage(int code) {
    const auto it = DevErrors().find(code);
    return it == DevErrors().end() ? std::string() : it->second.message;
}

int DevErrorSeverity(int code) {
    const auto it = DevErrors().find(code);
    return it == DevErrors().end() ? 0 : it->second.severity;
}

std::int32_t CDevError::Report(int code, const std::string&) {
    ++reports_;
    lastCode_ = code;
    return ResultCode(code);
}

std::int32_t COLEAutomationDevError::Report(int code, const std::string& extra) {
    const std::int32_t r = CDevError::Report(code, extra);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "ZOV%d", r);
    std::string message = std::string(prefix) + " " + DevErrorMessage(code);
    if (!extra.empty()) message += " " + extra;
    SetErrorDescription(message);
    ++reports_;
    return r;
}

std::int32_t CCommerceServerDevError::Report(int code, const std::string& extra) {
    const std::int32_t r = COLEAutomationDevError::Report(code, extra);
    const int s = DevErrorSeverity(code);
    if (level_ == 1 && (s == 2 || s == 3))
        level_ = s;
    else if (level_ == 2 && s == 3)
        level_ = 3;
    return r;
}

std::int32_t COLEAutomationUserError::Report(int code, const std::string& extra) {
    std::string message = code >= 0 && code < static_cast<int>(std::size(kUserErrors))
                              ? kUserErrors[code].message
                              : "";
    if (!extra.empty()) message += " " + extra;
    SetErrorDescription(message);
    ++reports_;
    return ResultCode(code);
}

CCommerceServerUserError::CCommerceServerUserError(com::Object* orderForm, com::Object* context)
    : orderForm_(orderForm), context_(context) {
    if (!orderForm || !context)
        throw std::runtime_error(
            "Bad params passed in CCommerceServerUserError::CCommerceServerUserError");
}

std::int32_t CCommerceServerUserError::Report(int code, const std::string&) {
    ++reports_;
    if (code >= 0 && code < static_cast<int>(std::size(kUserErrors)))
        pipeline::AddOrderError(orderForm_.get(), kUserErrors[code].list, context_.get(),
                                kUserErrors[code].messageName);
    return ResultCode(code);
}

void SetErrorDescription(const std::string& text) {
    com::Ptr<com::Object> old;
    std::string description = text;
    if (com::GetErrorInfo(old) == com::S_OK && old) {
        auto* info = com::Query<com::IErrorInfo>(old);
        std::string previous;
        if (!info || com::Failed(info->GetDescription(previous))) return;
        description += "\n\r" + previous;
    }
    com::SetErrorInfo(com::CreateErrorInfo(description, IID_IZovPayCtrl, kSource, 0));
}

std::string GetErrorDescription() {
    com::Ptr<com::Object> info;
    if (com::GetErrorInfo(info) != com::S_OK) return {};
    std::string text;
    if (auto* e = com::Query<com::IErrorInfo>(info)) e->GetDescription(text);
    return text;
}

}  // namespace zovpay
