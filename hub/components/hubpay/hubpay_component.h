#pragma once
// The pipeline component that authorizes a web order through the hub: its five properties by
// name, the order form's card and amounts sent as one transaction record (CAuthXAPI), the
// authorization code written back, its fixed 382-byte stream and its property page's logic.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "com/com.h"
#include "pipeline/pipeline.h"

namespace hubpay {

inline const com::Guid CLSID_HubPay = com::MakeGuid("{4BC3FE9C-BD8A-4EBC-86DF-4F63143175BD}");
inline const com::Guid IID_IHubPay = com::MakeGuid("{85BEFE38-D4E0-47B2-8211-C1F8F5EB2D38}");
inline const com::Guid CLSID_HubPayPpg = com::MakeGuid("{C91B3702-C451-43A0-807A-9EE839248806}");
inline const com::Guid CATID_PipelineA = com::MakeGuid("{99BFE122-79D6-47A9-9BB2-7C935F9F26D8}");
inline const com::Guid CATID_PipelineB = com::MakeGuid("{40067415-5769-4B74-8E67-0991498C2540}");
inline constexpr char kProgId[] = "HubPay.HubPay";
inline constexpr char kPageProgId[] = "HubPayPpg.HubPayPpg.1";
inline constexpr char kUserType[] = "HubPay Payment";
inline constexpr std::uint64_t kStreamSize = 382;

class IHubPay : public com::IDispatch {
  public:
    static const com::Guid kIid;
};
inline const com::Guid IHubPay::kIid = IID_IHubPay;

class CHubPayComponent : public com::Object,
                         public IHubPay,
                         public com::IPersistStreamInit,
                         public com::ISpecifyPropertyPages,
                         public pipeline::IPipelineComponent {
  public:
    CHubPayComponent();
    ~CHubPayComponent() override;
    static long Instances();

    void* QueryInterface(const com::Guid& iid) override;

    com::HRESULT Invoke(std::string_view name, com::DispatchKind kind,
                        std::vector<com::Variant>& args, com::Variant* result) override;
    // The properties in dispatch order.
    static std::vector<std::string> PropertyNames();

    com::HRESULT Execute(com::Object* orderForm, com::Object* context, std::int32_t flags,
                         std::int32_t* errorLevel) override;
    com::HRESULT EnableDesign(bool) override { return com::S_OK; }

    com::HRESULT GetClassID(com::Guid& clsid) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::Object* stream) override;
    com::HRESULT Save(com::Object* stream, bool clearDirty) override;
    com::HRESULT GetSizeMax(std::uint64_t* size) override;
    com::HRESULT InitNew() override;

    com::HRESULT GetPages(std::vector<com::Guid>& pages) override;

  private:
    struct Values {
        std::int32_t port = 0;
        std::string host;
        std::string transType = "Sale & Deposit";
        std::string addrVerify = "No";
        std::string storeName;
    };
    std::mutex lock_;
    Values v_;
    bool dirty_ = false;
};

// The property page's logic, without a toolkit: the boxes as the first object's properties fill
// them, and their check and Apply into every object.
class CHubPayPropertyPage {
  public:
    struct Boxes {
        std::string storeName, transType, addrVerify, host, port;
    };
    static const char* const kTransTypes[2];
    static const char* const kAddrVerify[2];

    void SetObjects(std::vector<com::Ptr<com::Object>> objects) { objects_ = std::move(objects); }
    Boxes Fill();
    // Empty when the boxes may be applied, else what is wrong with them.
    static std::string Check(const Boxes& boxes);
    // Checks, then sets every object's properties; the check's text when refused.
    std::string Apply(const Boxes& boxes);

  private:
    std::vector<com::Ptr<com::Object>> objects_;
};

}  // namespace hubpay
