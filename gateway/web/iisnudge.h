#pragma once
// The web extension that hands a shopper's browser the wake-up file: the file's own header lines
// become the response's, its body the response's body.
#include <string>
#include <string_view>

#include "web/extension.h"
#include "web_common.h"

namespace iisnudge {

inline constexpr const char* kLogKey = "SOFTWARE\\Vostrane\\JLT\\IISNUDGE\\CurrentVersion";
inline constexpr const char* kFolderKey = jltweb::kComponentKey;
inline constexpr const char* kFolderValue = "WakeupFile";
inline constexpr char kDescription[] = "IISNudge Extension";

// The ShopperID parameter of a query ("a=1&ShopperID=x", the name in any case, the value
// form-decoded: "+" a blank, "%XX" a byte); empty when there is none.
std::string ShopperIdFromQuery(std::string_view query);

int GetExtensionVersion(WebExtensionVersion* version);
int HttpExtensionProc(WebExtensionBlock* block);

}  // namespace iisnudge
