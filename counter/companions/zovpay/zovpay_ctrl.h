#pragma once
// The payment control: properties and submit methods reached by name (its dual interface), a
// pipeline component's Execute, stream and storage persistence of its settings, and the
// property page's logic.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "com/com.h"
#include "errors.h"
#include "pipeline/pipeline.h"
#include "request_number_pool.h"

namespace zovpay {

inline const com::Guid CLSID_ZovPayCtrl = com::MakeGuid("{D16ABE8A-AD4B-47E5-A0B9-C5BFCD5E3109}");
inline const com::Guid CLSID_ZovPayPropSheet1 =
    com::MakeGuid("{722654F0-52D8-49FF-B6C6-4A65D5928D5F}");
inline const com::Guid LIBID_ZOVPAYLib = com::MakeGuid("{3B42B219-DE25-43B0-AB52-4AF7E9E33156}");
inline const com::Guid CATID_PipelineA = com::MakeGuid("{99BFE122-79D6-47A9-9BB2-7C935F9F26D8}");
inline const com::Guid CATID_PipelineB = com::MakeGuid("{67D59EA7-4A47-46EA-B042-E55F975E2A90}");

class IZovPayCtrl : public com::IDispatch {
  public:
    static const com::Guid kIid;
};
inline const com::Guid IZovPayCtrl::kIid = IID_IZovPayCtrl;

// The process's pool of request numbers.
RequestNumberPool& Pool();

class CZovPayCtrl : public com::Object,
                    public IZovPayCtrl,
                    public com::IPersistStreamInit,
                    public com::ISupportErrorInfo,
                    public com::ISpecifyPropertyPages,
                    public pipeline::IPipelineComponent,
                    public pipeline::IPipelineComponentDescription {
  public:
    CZovPayCtrl();
    ~CZovPayCtrl() override;
    static long Instances();

    void* QueryInterface(const com::Guid& iid) override;

    // Properties and methods by name (any case). A setter that refuses a value returns the
    // report's result code; a method returns its result.
    com::HRESULT Invoke(std::string_view name, com::DispatchKind kind,
                        std::vector<com::Variant>& args, com::Variant* result) override;
    com::HRESULT Put(std::string_view name, com::Variant value);
    com::HRESULT Get(std::string_view name, com::Variant& value);
    com::HRESULT Call(std::string_view method);
    // Every property's name, in dispatch-identifier order.
    static std::vector<std::string> PropertyNames();

    std::int32_t Submit(int kind);
    std::int32_t SubmitReqAnsTx();
    com::HRESULT ResetProperties();

    // Pipeline component.
    com::HRESULT Execute(com::Object* orderForm, com::Object* context, std::int32_t flags,
                         std::int32_t* errorLevel) override;
    com::HRESULT EnableDesign(bool) override { return com::S_OK; }
    com::HRESULT ValuesRead(com::Variant& values) override;
    com::HRESULT ValuesWritten(com::Variant& values) override;
    com::HRESULT ContextValuesRead(com::Variant& values) override;

    // Persistence.
    com::HRESULT GetClassID(com::Guid& clsid) override;
    com::HRESULT IsDirty() override { return com::S_OK; }
    com::HRESULT Load(com::Object* stream) override;
    com::HRESULT Save(com::Object* stream, bool clearDirty) override;
    com::HRESULT GetSizeMax(std::uint64_t* size) override;
    com::HRESULT InitNew() override;

    com::HRESULT InterfaceSupportsErrorInfo(const com::Guid& iid) override;
    // One page: CZovPayPropSheet1.
    com::HRESULT GetPages(std::vector<com::Guid>& pages) override;

  private:
    struct Values {
        std::string reqDir, merchCode, tranCode, commentField, ccNumber, billZip, billStreet,
            zovReq, zovAns, approvalCode, clerkField, ccSwipeData;
        std::int32_t avsMode = 0, expYear = 0, expMonth = 0;
        double orderTotal = 0.0;
    };
    // Storage persistence keeps the stream in the storage's "Contents" stream; its operations
    // share their names with the stream ones, so they live in a part of their own.
    struct StoragePart : com::IPersistStorage {
        CZovPayCtrl* ctrl = nullptr;
        com::HRESULT InitNew(com::Object* storage) override;
        com::HRESULT Load(com::Object* storage) override;
        com::HRESULT Save(com::Object* storage, bool sameAsLoad) override;
    };

    StoragePart storage_;
    std::mutex lock_;
    Values v_;
    bool initialized_ = false;
};

// The property page's logic: boxes 203 request directory, 201 merchant code, 202 transaction
// code, 206 AVS mode (digits), 207 comment.
class CZovPayPropSheet1 : public com::Object {
  public:
    struct Boxes {
        std::string reqDir, merchCode, tranCode, avsMode, commentField;
    };
    void SetObjects(std::vector<com::Ptr<com::Object>> objects);
    // The boxes as the first object's properties fill them.
    Boxes Fill();
    // Sets the properties of every object from the boxes; a refused value ends it, shows the
    // thread's error description in a message box and returns the refusal.
    com::HRESULT Apply(const Boxes& boxes);
    bool dirty() const { return dirty_; }
    void SetDirty() { dirty_ = true; }

  private:
    std::vector<com::Ptr<com::Object>> objects_;
    bool dirty_ = false;
};

}  // namespace zovpay
