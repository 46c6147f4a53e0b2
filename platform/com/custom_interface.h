#pragma once
// What components with interfaces of their own need beside the object model: COM strings
// (UTF-16, released by the receiver), type library registration and component categories, all
// under the class root.
#include <string>
#include <string_view>
#include <vector>

#include "com/com.h"

namespace com {

// A COM string: zero-terminated UTF-16 of its own allocation; null is the empty string.
using Bstr = char16_t*;
Bstr SysAllocString(std::u16string_view text);
void SysFreeString(Bstr text);
// The text of a COM string (null reads as empty).
std::u16string_view BstrView(const char16_t* text);

// A COM string released when it goes out of scope.
class BstrHolder {
  public:
    BstrHolder() = default;
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;
    ~BstrHolder() { SysFreeString(text_); }
    Bstr* operator&() {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }
    std::u16string_view view() const { return BstrView(text_); }
    std::string utf8() const { return FromUtf16(view()); }

  private:
    Bstr text_ = nullptr;
};

// "TypeLib\{libid}\<version>" with the library's name and, below "0\linux", its file.
HRESULT RegisterTypeLib(const Guid& libid, std::string_view version, std::string_view name,
                        std::string_view path);
HRESULT UnRegisterTypeLib(const Guid& libid, std::string_view version);

// A component category: "Component Categories\{catid}" with the description under the locale
// in hexadecimal ("409" for 1033), cut to 127 characters.
HRESULT RegisterCategory(const Guid& catid, std::uint32_t locale, std::string_view description);
HRESULT UnRegisterCategory(const Guid& catid);
// The classes that implement a category (RegisterImplementedCategory), in the order of their
// identifiers.
HRESULT ClassesImplementing(const Guid& catid, std::vector<Guid>& classes);
// The class's short user-type name: "AuxUserType\3" when set, else the class's description.
HRESULT ShortUserTypeName(const Guid& clsid, std::string& name);

// A failure of the system's error number as an HRESULT of the Win32 facility.
constexpr HRESULT HResultFromWin32(std::uint32_t error) {
    return error == 0 ? S_OK
                      : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

}  // namespace com
