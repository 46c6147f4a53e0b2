#pragma once
// The outside components the installer drives: a web server's configuration component, the
// commerce server's store list, and the loading of component libraries.
#include <cstdint>
#include <string>
#include <vector>

#include "com/com.h"
#include "com/custom_interface.h"

namespace setup {

// Maps the suite's URLs in one web server and switches its access control on (or off again).
// Strings handed out are the caller's to free; results are not examined.
class IWebServerSetup {
  public:
    static const com::Guid kIid;
    virtual ~IWebServerSetup() = default;
    virtual com::HRESULT Configure(const char16_t* main_dir, com::Bstr* realm,
                                   com::Bstr* other_info, std::int32_t flag) = 0;
    virtual com::HRESULT Apply() = 0;
    virtual com::HRESULT Unconfigure(const char16_t* realm, const char16_t* other_info,
                                     std::int32_t stop_web_service, std::int32_t flag) = 0;
};
inline const com::Guid IWebServerSetup::kIid =
    com::MakeGuid("{C4F8B5BB-084A-4F22-981B-AF43C32EEB09}");

// The commerce server's store manager as the installer asks it for its stores: names fills at
// most *count entries (allocated strings, the caller's to free) and sets *count; 0 on success.
class IStoreNameList {
  public:
    static const com::Guid kIid;
    virtual ~IStoreNameList() = default;
    virtual com::HRESULT GetStoreNames(com::Bstr* names, std::int32_t* count) = 0;
};
inline const com::Guid IStoreNameList::kIid =
    com::MakeGuid("{D26465AD-0C2C-412E-BE23-132C45CD1B4B}");

}  // namespace setup
