#include "order_form.h"

namespace sslpay {

com::HRESULT CMSCSOrderForm::Dictionary(pipeline::IDictionary*& dictionary) {
    if (!context_) return com::E_FAIL;
    if (!dictionary_)
        if (const com::HRESULT hr = pipeline::QueryDictionary(orderForm_, &dictionary_);
            com::Failed(hr))
            return hr;
    dictionary = dictionary_;
    return com::S_OK;
}

com::HRESULT CMSCSOrderForm::ReadInt(std::string_view name, std::int32_t& value) {
    pipeline::IDictionary* d = nullptr;
    if (const com::HRESULT hr = Dictionary(d); com::Failed(hr)) return hr;
    return pipeline::GetDictionaryInteger(d, name, value);
}

com::HRESULT CMSCSOrderForm::ReadText(std::string_view name, std::string& value) {
    pipeline::IDictionary* d = nullptr;
    if (const com::HRESULT hr = Dictionary(d); com::Failed(hr)) return hr;
    com::Variant v;
    if (const com::HRESULT hr = pipeline::GetDictionaryValue(d, name, v); com::Failed(hr))
        return hr;
    if (v.empty()) {
        value.clear();
        return com::S_OK;
    }
    return com::ToText(v, value);
}

com::HRESULT CMSCSOrderForm::ReadStoredText(std::string_view name, std::string& value) {
    pipeline::IDictionary* d = nullptr;
    if (const com::HRESULT hr = Dictionary(d); com::Failed(hr)) return hr;
    return pipeline::GetDictionaryString(d, name, value);
}

com::HRESULT CMSCSOrderForm::WriteText(std::string_view name, std::string_view value) {
    pipeline::IDictionary* d = nullptr;
    if (const com::HRESULT hr = Dictionary(d); com::Failed(hr)) return hr;
    return pipeline::PutDictionaryString(d, name, std::string(value));
}

com::HRESULT CMSCSOrderForm::AddError(std::string_view text, bool fromManager) {
    if (fromManager) return pipeline::AddOrderError(orderForm_, "_Purchase_Errors", context_, text);
    pipeline::IDictionary* d = nullptr;
    if (const com::HRESULT hr = Dictionary(d); com::Failed(hr)) return hr;
    pipeline::ISimpleList* list = nullptr;
    if (const com::HRESULT hr = pipeline::GetDictionaryList(d, "_Purchase_Errors", &list);
        com::Failed(hr))
        return hr;
    return list->Add(com::Variant(std::string(text)));
}

}  // namespace sslpay
