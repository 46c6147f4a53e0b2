#pragma once
// One payment as one engine request file: the settings snapshot and order record, the request
// layouts, the request and answer files in the shared request directory, and the answer's
// interpretation with its address-verification check.
#include <cstdint>
#include <memory>
#include <string>

#include "com/com.h"
#include "errors.h"
#include "request_number_pool.h"

namespace zovpay {

// Settings copied from the control at the start of a transaction.
struct CContextWrapper {
    std::string requestDir;
    std::string merchantCode;  // "*": from the order form
    std::string tranCode;      // "*": from the order form
    std::int32_t avsMode = 0;
    std::string commentField;
};

class COrderWrapper {
  public:
    COrderWrapper() = default;
    // From an order form; `result` 1 (and developer error 25 reported) when the order form's
    // dictionary fails for a key.
    COrderWrapper(com::Object* orderForm, CDevError& dev, int& result);
    // From values.
    COrderWrapper(std::string tranCode, std::string merchantCode, std::string clerk,
                  std::string comment, std::string cardNumber, std::int32_t expYear,
                  std::int32_t expMonth, std::string swipeData, double orderTotal,
                  std::string billZip, std::string billStreet, std::string requestText,
                  std::string refApprovalCode);

    std::string tranCode, merchantCode, clerk, comment, cardNumber, expYear, expMonth, swipeData,
        orderTotal, billZip, billStreet, requestText, answerText, refApprovalCode;
};

// 0 or 1; the value of a key as text (a number in decimal), empty when missing.
int ReadOrderField(com::Object* orderForm, const std::string& key, std::string& value);
int MonthFromName(const std::string& text);
// Kinds 0 to 7: field codes, count and transaction code; false for another kind.
bool GetKindLayout(int kind, const int*& codes, int& count, std::string& tranCode);

// Wait results.
enum : int { kAnswerRead = 0, kAnswerNotOpened = 4, kRequestNotTaken = 5, kNoAnswer = 6 };

class CZOVTx {
  public:
    // Throws "CZOVTx::CZOVTx failed" without a pool.
    explicit CZOVTx(RequestNumberPool* pool);
    virtual ~CZOVTx() = default;
    virtual std::int32_t Run(const CContextWrapper& settings, COrderWrapper& order,
                             std::string& approvalCode, CDevError& dev, CUserError& user);
    virtual std::int32_t ProcessAnswer(const CContextWrapper& settings, std::string& approvalCode,
                                       CDevError& dev, CUserError& user, const std::string& answer);
    virtual void GetRequestLayout(const int*& codes, int& count, std::string& tranCode);

    // 0 written, 1 not written, 2 no number free.
    int WriteRequest(const std::string& request, const CContextWrapper& settings, int& number,
                     CDevError& dev);
    int WaitForAnswer(std::string& answer, const CContextWrapper& settings, int number);

    static std::string RequestFileName(const std::string& dir, int number);
    static std::string AnswerFileName(const std::string& dir, int number);

  protected:
    // Write, wait and (unless `interpret` is false) interpret; the answer goes into the order.
    std::int32_t Exchange(const std::string& request, const CContextWrapper& settings,
                          COrderWrapper& order, std::string& approvalCode, CDevError& dev,
                          CUserError& user, bool interpret);
    RequestNumberPool* pool_;
};

class CZOVCommerceServerTx : public CZOVTx {
  public:
    using CZOVTx::CZOVTx;
    std::int32_t Run(const CContextWrapper& settings, COrderWrapper& order,
                     std::string& approvalCode, CDevError& dev, CUserError& user) override;
};

class CZOVGenericTx : public CZOVTx {
  public:
    CZOVGenericTx(RequestNumberPool* pool, int kind);
    void GetRequestLayout(const int*& codes, int& count, std::string& tranCode) override;

  private:
    std::string tranCode_;
    const int* codes_ = nullptr;
    int count_ = 0;
};

class CZOVReqAnsTx : public CZOVTx {
  public:
    using CZOVTx::CZOVTx;
    std::int32_t Run(const CContextWrapper& settings, COrderWrapper& order,
                     std::string& approvalCode, CDevError& dev, CUserError& user) override;
};

class CZOVTxStringBuilder {
  public:
    virtual ~CZOVTxStringBuilder() = default;
    // Appends each field and a separator; a report's result code when a field fails, else 0.
    virtual std::int32_t BuildFields(const CContextWrapper& settings, const COrderWrapper& order,
                                     CDevError& dev, CUserError& user, const int* codes, int count,
                                     std::string& request);
};

class CZOVTxFactory {
  public:
    virtual ~CZOVTxFactory() = default;
    virtual std::unique_ptr<CZOVTx> CreateTransaction() = 0;
    virtual std::unique_ptr<CDevError> CreateDevError() = 0;
    virtual std::unique_ptr<CUserError> CreateUserError() = 0;
};

class CZOVCommerceServerTxFactory : public CZOVTxFactory {
  public:
    CZOVCommerceServerTxFactory(RequestNumberPool* pool, com::Object* orderForm,
                                com::Object* context)
        : pool_(pool), orderForm_(orderForm), context_(context) {}
    std::unique_ptr<CZOVTx> CreateTransaction() override;
    std::unique_ptr<CDevError> CreateDevError() override;
    std::unique_ptr<CUserError> CreateUserError() override;

  private:
    RequestNumberPool* pool_;
    com::Object* orderForm_;
    com::Object* context_;
};

class CZOVGenericTxFactory : public CZOVTxFactory {
  public:
    CZOVGenericTxFactory(RequestNumberPool* pool, int kind) : pool_(pool), kind_(kind) {}
    std::unique_ptr<CZOVTx> CreateTransaction() override;
    std::unique_ptr<CDevError> CreateDevError() override;
    std::unique_ptr<CUserError> CreateUserError() override;

  private:
    RequestNumberPool* pool_;
    int kind_;
};

}  // namespace zovpay
