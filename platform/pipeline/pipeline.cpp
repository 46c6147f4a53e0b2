#include "pipeline/pipeline.h"

#include <strings.h>

#include <cctype>

#include "com/registration.h"

namespace pipeline {

std::string Dictionary::Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void* Dictionary::QueryInterface(const Guid& iid) {
    if (iid == IDictionary::kIid) return static_cast<IDictionary*>(this);
    return Object::QueryInterface(iid);
}

HRESULT Dictionary::GetValue(std::string_view key, Variant& value) {
    const std::string k = Lower(key);
    if (failing_.count(k)) return com::E_FAIL;
    const auto it = values_.find(k);
    value = it == values_.end() ? Variant() : it->second.second;
    return com::S_OK;
}

HRESULT Dictionary::PutValue(std::string_view key, Variant value) {
    values_[Lower(key)] = {std::string(key), std::move(value)};
    return com::S_OK;
}

std::vector<std::string> Dictionary::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : values_) keys.push_back(v.first);
    return keys;
}

void* SimpleList::QueryInterface(const Guid& iid) {
    if (iid == ISimpleList::kIid) return static_cast<ISimpleList*>(this);
    return Object::QueryInterface(iid);
}

HRESULT SimpleList::Add(Variant item) {
    items_.push_back(std::move(item));
    return com::S_OK;
}

HRESULT SimpleList::Item(std::int32_t index, Variant& item) {
    if (index < 0 || index >= Count()) return com::E_INVALIDARG;
    item = items_[static_cast<std::size_t>(index)];
    return com::S_OK;
}

void* MessageManager::QueryInterface(const Guid& iid) {
    if (iid == com::IDispatch::kIid) return static_cast<com::IDispatch*>(this);
    return Object::QueryInterface(iid);
}

HRESULT MessageManager::Invoke(std::string_view name, com::DispatchKind kind,
                               std::vector<Variant>& args, Variant* result) {
    if (kind != com::DispatchKind::kMethod) return com::DISP_E_MEMBERNOTFOUND;
    std::string key, text;
    if (::strcasecmp(std::string(name).c_str(), "GetMessage") == 0) {
        if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
        if (com::Failed(com::ToText(args[0], key))) return com::DISP_E_TYPEMISMATCH;
        const auto it = texts_.find(key);
        if (it == texts_.end()) return com::E_INVALIDARG;
        if (result) *result = Variant(it->second);
        return com::S_OK;
    }
    if (::strcasecmp(std::string(name).c_str(), "AddMessage") == 0) {
        if (args.size() != 2) return com::DISP_E_BADPARAMCOUNT;
        if (com::Failed(com::ToText(args[0], key)) || com::Failed(com::ToText(args[1], text)))
            return com::DISP_E_TYPEMISMATCH;
        AddMessage(key, text);
        return com::S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

Ptr<Dictionary> NewOrderForm() {
    auto order = com::MakeObject<Dictionary>();
    order->PutValue("_Purchase_Errors", Variant(Ptr<Object>(com::MakeObject<SimpleList>())));
    return order;
}

Ptr<Dictionary> NewContext() {
    auto context = com::MakeObject<Dictionary>();
    auto manager = com::MakeObject<MessageManager>();
    manager->AddMessage("pur_badpayment", "Unable to authorize payment.");
    manager->AddMessage("pur_out_of_stock", "At least one item is out of stock.");
    context->PutValue("MessageManager", Variant(Ptr<Object>(manager)));
    return context;
}

HRESULT QueryDictionary(Object* object, IDictionary** dictionary) {
    if (!object || !dictionary) return com::E_INVALIDARG;
    *dictionary = com::Query<IDictionary>(object);
    return *dictionary ? com::S_OK : com::E_NOINTERFACE;
}

HRESULT GetDictionaryValue(IDictionary* dictionary, std::string_view key, Variant& value) {
    if (!dictionary) return com::E_INVALIDARG;
    return dictionary->GetValue(key, value);
}

HRESULT GetDictionaryString(IDictionary* dictionary, std::string_view key, std::string& value) {
    Variant v;
    if (const HRESULT hr = GetDictionaryValue(dictionary, key, v); com::Failed(hr)) return hr;
    if (v.empty()) return com::DISP_E_TYPEMISMATCH;
    return com::ToText(v, value);
}

HRESULT GetDictionaryInteger(IDictionary* dictionary, std::string_view key, std::int32_t& value) {
    Variant v;
    if (const HRESULT hr = GetDictionaryValue(dictionary, key, v); com::Failed(hr)) return hr;
    if (v.empty()) return com::DISP_E_TYPEMISMATCH;
    return com::ToInt32(v, value);
}

HRESULT PutDictionaryString(IDictionary* dictionary, std::string_view key, std::string value) {
    if (!dictionary) return com::E_INVALIDARG;
    return dictionary->PutValue(key, Variant(std::move(value)));
}

HRESULT GetDictionaryList(IDictionary* dictionary, std::string_view key, ISimpleList** list) {
    if (!list) return com::E_INVALIDARG;
    *list = nullptr;
    Variant v;
    if (const HRESULT hr = GetDictionaryValue(dictionary, key, v); com::Failed(hr)) return hr;
    if (!v.object()) return com::E_UNEXPECTED;
    *list = com::Query<ISimpleList>(v.object());
    return *list ? com::S_OK : com::E_NOINTERFACE;
}

HRESULT GetManagerMessage(Object* manager, std::string_view name, std::string& text) {
    auto* dispatch = com::Query<com::IDispatch>(manager);
    if (!dispatch) return com::E_NOINTERFACE;
    std::vector<Variant> args{Variant(std::string(name))};
    Variant result;
    const HRESULT hr = dispatch->Invoke("GetMessage", com::DispatchKind::kMethod, args, &result);
    if (com::Failed(hr)) return hr;
    if (!result.text()) return com::E_UNEXPECTED;
    text = *result.text();
    return com::S_OK;
}

HRESULT AddOrderError(Object* orderForm, std::string_view listKey, Object* context,
                      std::string_view messageName) {
    if (!orderForm || listKey.empty() || !context || messageName.empty()) return com::E_INVALIDARG;
    IDictionary* order = nullptr;
    IDictionary* ctx = nullptr;
    if (const HRESULT hr = QueryDictionary(orderForm, &order); com::Failed(hr)) return hr;
    if (const HRESULT hr = QueryDictionary(context, &ctx); com::Failed(hr)) return hr;
    ISimpleList* list = nullptr;
    if (const HRESULT hr = GetDictionaryList(order, listKey, &list); com::Failed(hr)) return hr;
    Variant manager;
    if (const HRESULT hr = GetDictionaryValue(ctx, "MessageManager", manager); com::Failed(hr))
        return hr;
    // A context without a message manager is a host fault, not a missing message.
    if (!com::Query<com::IDispatch>(manager.object())) return com::E_UNEXPECTED;
    std::string text;
    if (const HRESULT hr = GetManagerMessage(manager.object(), messageName, text); com::Failed(hr))
        return hr;
    return list->Add(Variant(text));
}

HRESULT RunPipeline(const std::vector<std::string>& progIds, Object* orderForm, Object* context,
                    std::int32_t& errorLevel) {
    errorLevel = 1;
    for (const std::string& progId : progIds) {
        Ptr<Object> component;
        if (const HRESULT hr = com::CreateInstance(progId, component); com::Failed(hr)) return hr;
        auto* p = com::Query<IPipelineComponent>(component);
        if (!p) return com::E_NOINTERFACE;
        std::int32_t level = 1;
        const HRESULT hr = p->Execute(orderForm, context, 0, &level);
        if (level > errorLevel) errorLevel = level;
        if (com::Failed(hr)) return hr;
    }
    return com::S_OK;
}

}  // namespace pipeline
