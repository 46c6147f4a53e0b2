#pragma once
// The card payment component: its settings as dispatch properties 1 to 18, stream persistence,
// the pipeline step and its description, and the identities of its two builds (the plain one
// and the transaction-server one, which also reports each run's outcome to its object context).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/com.h"
#include "payment.h"
#include "pipeline/pipeline.h"

namespace sslpay {

struct Identity {
    com::Guid clsid, pageClsid, libid;
    const char *progId, *independentProgId, *componentName, *pageProgId, *pageIndependentProgId,
        *pageName, *libName, *libDescription, *pageClassDescription, *versionPrefix, *pageTitle;
    bool reportsToObjectContext;
};
extern const Identity kPlainBuild, kTransactionBuild;

inline const com::Guid CATID_PipelineA = com::MakeGuid("{99BFE122-79D6-47A9-9BB2-7C935F9F26D8}");
inline const com::Guid CATID_PipelineB = com::MakeGuid("{40067415-5769-4B74-8E67-0991498C2540}");
// The commerce server's own identifier of the description interface; the component answers it
// beside the pipeline layer's.
inline const com::Guid IID_IPipelineComponentDescriptionAlt =
    com::MakeGuid("{0CFB114C-E99C-4A8C-9575-F7390BCF0FCE}");

class ISSLCreditPayment : public com::TableDispatch {
  public:
    static const com::Guid kIid;
};
inline const com::Guid ISSLCreditPayment::kIid =
    com::MakeGuid("{AF897C5C-CDE1-4879-93AD-B7DA03DAF93E}");

// What the module's version information says, read once per process.
struct VersionInfo {
    std::string productName, productVersion, fileName, fileVersion, legalCopyright;
};

// Registry values beside the registration that give InitNew's defaults of Secret and
// HostLocation: "CLSID\{clsid}\Defaults".
std::string DefaultsKey(const Identity& identity);

class SSLCreditPayment : public com::Object,
                         public ISSLCreditPayment,
                         public com::ISupportErrorInfo,
                         public com::IPersistStreamInit,
                         public pipeline::IPipelineComponent,
                         public com::ISpecifyPropertyPages,
                         public pipeline::IPipelineComponentDescription {
  public:
    explicit SSLCreditPayment(const Identity& identity = kPlainBuild);
    ~SSLCreditPayment() override;
    void* QueryInterface(const com::Guid& iid) override;
    static long Instances();

    com::HRESULT GetIdOfName(std::string_view name, std::int32_t& dispid) override;
    com::HRESULT InvokeById(std::int32_t dispid, com::DispatchKind kind,
                            std::vector<com::Variant>& args, com::Variant* result) override;

    com::HRESULT InterfaceSupportsErrorInfo(const com::Guid& iid) override;

    com::HRESULT GetClassID(com::Guid& clsid) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::Object* stream) override;
    com::HRESULT Save(com::Object* stream, bool clearDirty) override;
    com::HRESULT GetSizeMax(std::uint64_t* size) override;
    com::HRESULT InitNew() override;

    com::HRESULT Execute(com::Object* orderForm, com::Object* context, std::int32_t flags,
                         std::int32_t* errorLevel) override;
    com::HRESULT EnableDesign(bool design) override;

    com::HRESULT GetPages(std::vector<com::Guid>& pages) override;

    com::HRESULT ValuesRead(com::Variant& values) override;
    com::HRESULT ValuesWritten(com::Variant& values) override;
    com::HRESULT ContextValuesRead(com::Variant& values) override;

    // "XBLN SSLCreditPayment 1.0.0.1" (the build's prefix and the product version).
    std::string VersionText() const;
    const Settings& settings() const { return settings_; }

  protected:
    std::span<const com::DispatchMember> Members() const override;

  private:
    const Identity& identity_;
    std::shared_ptr<const VersionInfo> version_;
    Settings settings_;
    bool initialized_ = false, changed_ = false, design_ = false;
};

}  // namespace sslpay
