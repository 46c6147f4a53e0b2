#pragma once
// The payment control's error objects: developer errors (input, settings, files, unreadable
// answers) and user errors (declines). Each report returns the result code that ends the
// transaction; the automation variants publish the message as the thread's error information,
// the commerce-server variants keep the pipeline's error level or add to the order's errors.
#include <cstdint>
#include <string>

#include "com/com.h"

namespace zovpay {

inline const com::Guid IID_IZovPayCtrl = com::MakeGuid("{922940C9-395B-4984-8CBE-C892FC1E6BCD}");
inline constexpr const char* kSource = "ZovPayCtrl.ZovPayCtrl";

// The message of a developer-error code ("" for a code without one) and its severity for the
// pipeline (3 failure, 2 warning, 0 none).
std::string DevErrorMessage(int code);
int DevErrorSeverity(int code);

class CDevError {
  public:
    virtual ~CDevError() = default;
    virtual std::int32_t ResultCode(int code) { return -1000 - code; }
    virtual std::int32_t Report(int code, const std::string& extra);
    int reports() const { return reports_; }
    int lastCode() const { return lastCode_; }

  protected:
    int reports_ = 0;
    int lastCode_ = 0;
};

class COLEAutomationDevError : public CDevError {
  public:
    std::int32_t Report(int code, const std::string& extra) override;
};

class CCommerceServerDevError : public COLEAutomationDevError {
  public:
    std::int32_t Report(int code, const std::string& extra) override;
    int level() const { return level_; }

  private:
    int level_ = 1;
};

class CUserError {
  public:
    virtual ~CUserError() = default;
    virtual std::int32_t ResultCode(int code) { return -2000 - code; }
    virtual std::int32_t Report(int code, const std::string& extra) = 0;
    int reports() const { return reports_; }

  protected:
    int reports_ = 0;
};

class COLEAutomationUserError : public CUserError {
  public:
    std::int32_t Report(int code, const std::string& extra) override;
};

class CCommerceServerUserError : public CUserError {
  public:
    // Throws the text "Bad params passed in ..." without either object.
    CCommerceServerUserError(com::Object* orderForm, com::Object* context);
    std::int32_t ResultCode(int) override { return 0; }
    std::int32_t Report(int code, const std::string& extra) override;

  private:
    com::Ptr<com::Object> orderForm_, context_;
};

// Publishes the text as the thread's error information, before any description still unread
// (newest first, joined by LF CR).
void SetErrorDescription(const std::string& text);
// The description of the thread's error information (taken), or "".
std::string GetErrorDescription();

}  // namespace zovpay
