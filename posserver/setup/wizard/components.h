#pragma once
// The web server's configuration component, an outside component the installer drives. (The
// commerce server's store manager is store management's ImMerchantStoreManager.)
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

}  // namespace setup
