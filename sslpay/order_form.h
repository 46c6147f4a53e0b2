#pragma once
// The order form as the payment component reads and writes it: texts and integers by name, and
// the error list "_Purchase_Errors". The wrapper neither adds nor releases references to the
// objects it is given; they must outlive it.
#include <cstdint>
#include <string>
#include <string_view>

#include "pipeline/pipeline.h"

namespace sslpay {

class COrderForm {
  public:
    virtual ~COrderForm() = default;
    virtual com::HRESULT ReadInt(std::string_view name, std::int32_t& value) = 0;
    virtual com::HRESULT ReadText(std::string_view name, std::string& value) = 0;
    virtual com::HRESULT WriteText(std::string_view name, std::string_view value) = 0;
};

class CMSCSOrderForm : public COrderForm {
  public:
    CMSCSOrderForm(com::Object* orderForm, com::Object* context)
        : orderForm_(orderForm), context_(context) {}
    // A missing key reads as an empty text; an integer must be there.
    com::HRESULT ReadInt(std::string_view name, std::int32_t& value) override;
    com::HRESULT ReadText(std::string_view name, std::string& value) override;
    com::HRESULT WriteText(std::string_view name, std::string_view value) override;
    // Like ReadText, but a key the order form does not hold is no text (a failure) rather than
    // an empty one.
    com::HRESULT ReadStoredText(std::string_view name, std::string& value);
    // fromManager: the text is a message name, looked up in the context's message manager;
    // otherwise the text itself is added.
    com::HRESULT AddError(std::string_view text, bool fromManager);

  private:
    com::HRESULT Dictionary(pipeline::IDictionary*& dictionary);

    com::Object* orderForm_;
    com::Object* context_;
    pipeline::IDictionary* dictionary_ = nullptr;
};

}  // namespace sslpay
