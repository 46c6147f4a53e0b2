#pragma once
// The order pipeline's component that puts the order description into the order form: a table of
// the items' named fields, in Base64 under "jlt_order_desc", for CommerceLink to send. Its
// property page shows no settings.
#include <cstdint>
#include <string>
#include <vector>

#include "com/com.h"
#include "pipeline/pipeline.h"

class JwLog;

namespace orderlink {

struct OrderLinkModule {};

inline const com::Guid CLSID_OrderLink = com::MakeGuid("{C0CA043D-5DA0-4B05-8CD8-C9C4D9C90E8D}");
inline const com::Guid CLSID_OrderLinkPpg = com::MakeGuid("{3727ABCE-B1A7-4A57-AC52-16BF3D5806B0}");
inline const com::Guid CATID_PipelineA = com::MakeGuid("{99BFE122-79D6-47A9-9BB2-7C935F9F26D8}");
inline const com::Guid CATID_PipelineB = com::MakeGuid("{67D59EA7-4A47-46EA-B042-E55F975E2A90}");
inline constexpr char kProgId[] = "OPP.OrderLink.1";
inline constexpr char kPageProgId[] = "OPP.OrderLinkPpg.1";
inline constexpr char kShortName[] = "OPP OrderLink";
inline constexpr char kPageCaption[] = "OrderLink Properties";
// The table is built in a buffer of this size, its closing NUL included.
inline constexpr std::size_t kTableBuffer = 10000;

class COrderLink : public com::Object,
                   public pipeline::IPipelineComponent,
                   public com::IPersistStreamInit,
                   public com::ISpecifyPropertyPages,
                   private com::ModuleUsage<OrderLinkModule> {
  public:
    void* QueryInterface(const com::Guid& iid) override;

    com::HRESULT Execute(com::Object* orderForm, com::Object* context, std::int32_t flags,
                         std::int32_t* errorLevel) override;
    com::HRESULT EnableDesign(bool) override { return com::S_OK; }

    // No state to keep.
    com::HRESULT GetClassID(com::Guid& clsid) override;
    com::HRESULT IsDirty() override { return com::S_FALSE; }
    com::HRESULT Load(com::Object*) override { return com::S_OK; }
    com::HRESULT Save(com::Object*, bool) override { return com::S_OK; }
    com::HRESULT GetSizeMax(std::uint64_t* size) override;
    com::HRESULT InitNew() override { return com::S_OK; }

    com::HRESULT GetPages(std::vector<com::Guid>& pages) override;

  private:
    com::HRESULT StoreDescription(JwLog& log, pipeline::IDictionary* order);
};

class COrderLinkPpg : public com::Object,
                      public com::IPropertyPage,
                      private com::ModuleUsage<OrderLinkModule> {
  public:
    void* QueryInterface(const com::Guid& iid) override;
    com::HRESULT SetObjects(std::vector<com::Ptr<com::Object>>) override { return com::S_OK; }
    com::HRESULT Activate() override { return com::S_OK; }
    com::HRESULT Apply() override { return com::S_OK; }
    com::HRESULT IsPageDirty() override { return com::S_FALSE; }
    const char* caption() const { return kPageCaption; }
};

}  // namespace orderlink
