#pragma once
// The order pipeline of a web store: the order form (a dictionary of named values), simple
// lists, the pipeline context whose "MessageManager" gives message texts by name, the interfaces
// a pipeline component offers, and a runner that loads components by ProgID and executes them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "com/com.h"

namespace pipeline {

using com::Guid;
using com::HRESULT;
using com::Object;
using com::Ptr;
using com::Variant;

class IDictionary {
  public:
    static const Guid kIid;
    virtual ~IDictionary() = default;
    // The value under the key (empty when there is none).
    virtual HRESULT GetValue(std::string_view key, Variant& value) = 0;
    virtual HRESULT PutValue(std::string_view key, Variant value) = 0;
};
inline const Guid IDictionary::kIid = com::MakeGuid("{D9A9B573-9678-4FD4-84ED-BB3088F74F8D}");

class ISimpleList {
  public:
    static const Guid kIid;
    virtual ~ISimpleList() = default;
    virtual HRESULT Add(Variant item) = 0;
    virtual std::int32_t Count() = 0;
    virtual HRESULT Item(std::int32_t index, Variant& item) = 0;
};
inline const Guid ISimpleList::kIid = com::MakeGuid("{32A9EA45-832E-4153-B85D-D06822AFBDC0}");

class IPipelineComponent {
  public:
    static const Guid kIid;
    virtual ~IPipelineComponent() = default;
    // errorLevel: 1 success, 2 warning, 3 failure.
    virtual HRESULT Execute(Object* orderForm, Object* context, std::int32_t flags,
                            std::int32_t* errorLevel) = 0;
    virtual HRESULT EnableDesign(bool design) = 0;
};
inline const Guid IPipelineComponent::kIid =
    com::MakeGuid("{6E1CF121-2C5C-455D-9440-7F9213808CD2}");

class IPipelineComponentDescription {
  public:
    static const Guid kIid;
    virtual ~IPipelineComponentDescription() = default;
    // Arrays of texts.
    virtual HRESULT ValuesRead(Variant& values) = 0;
    virtual HRESULT ValuesWritten(Variant& values) = 0;
    virtual HRESULT ContextValuesRead(Variant& values) = 0;
};
inline const Guid IPipelineComponentDescription::kIid =
    com::MakeGuid("{F7ED451F-1355-48C0-92A6-86103C3E41CA}");

// A dictionary whose keys compare without regard to case.
class Dictionary : public Object, public IDictionary {
  public:
    void* QueryInterface(const Guid& iid) override;
    HRESULT GetValue(std::string_view key, Variant& value) override;
    HRESULT PutValue(std::string_view key, Variant value) override;
    // The keys in order.
    std::vector<std::string> Keys() const;
    // Test control: reading this key fails with E_FAIL.
    void FailKey(std::string key) { failing_.insert(Lower(key)); }

  private:
    static std::string Lower(std::string_view s);
    std::map<std::string, std::pair<std::string, Variant>> values_;
    std::set<std::string> failing_;
};

class SimpleList : public Object, public ISimpleList {
  public:
    void* QueryInterface(const Guid& iid) override;
    HRESULT Add(Variant item) override;
    std::int32_t Count() override { return static_cast<std::int32_t>(items_.size()); }
    HRESULT Item(std::int32_t index, Variant& item) override;

  private:
    std::vector<Variant> items_;
};

// Message texts by name, reached by late binding: "GetMessage"(name) and "AddMessage"(name,
// text). An unknown name is a failure.
class MessageManager : public Object, public com::IDispatch {
  public:
    void* QueryInterface(const Guid& iid) override;
    HRESULT Invoke(std::string_view name, com::DispatchKind kind, std::vector<Variant>& args,
                   Variant* result) override;
    void AddMessage(std::string name, std::string text) {
        texts_[std::move(name)] = std::move(text);
    }

  private:
    std::map<std::string, std::string> texts_;
};

// An order form as the store hands it to the pipeline: a dictionary holding an empty
// "_Purchase_Errors" list.
Ptr<Dictionary> NewOrderForm();
// A context whose "MessageManager" knows the standard purchase messages.
Ptr<Dictionary> NewContext();

// Helpers of payment components.
HRESULT QueryDictionary(Object* object, IDictionary** dictionary);
HRESULT GetDictionaryValue(IDictionary* dictionary, std::string_view key, Variant& value);
HRESULT GetDictionaryString(IDictionary* dictionary, std::string_view key, std::string& value);
HRESULT GetDictionaryInteger(IDictionary* dictionary, std::string_view key, std::int32_t& value);
HRESULT PutDictionaryString(IDictionary* dictionary, std::string_view key, std::string value);
HRESULT GetDictionaryList(IDictionary* dictionary, std::string_view key, ISimpleList** list);
HRESULT GetManagerMessage(Object* manager, std::string_view name, std::string& text);
HRESULT AddOrderError(Object* orderForm, std::string_view listKey, Object* context,
                      std::string_view messageName);

// Executes the components in order (each loaded by ProgID); errorLevel becomes the highest
// level any reported. Stops at the first failing result or a component that cannot be loaded.
HRESULT RunPipeline(const std::vector<std::string>& progIds, Object* orderForm, Object* context,
                    std::int32_t& errorLevel);

}  // namespace pipeline
