#include "com/custom_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "com/registration.h"
#include "registry/registry.h"

namespace com {
namespace {

std::string Classes(std::string_view key) { return std::string(kClassesRoot) + "\\" + std::string(key); }

}  // namespace

Bstr SysAllocString(std::u16string_view text) {
    auto* out = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (!out) return nullptr;
    if (!text.empty()) std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
    out[text.size()] = 0;
    return out;
}

void SysFreeString(Bstr text) { std::free(text); }

std::u16string_view BstrView(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

HRESULT RegisterTypeLib(const Guid& libid, std::string_view version, std::string_view name,
                        std::string_view path) {
    const std::string key = "TypeLib\\" + ToString(libid) + "\\" + std::string(version);
    if (Failed(WriteClassValue(key, "", name)) ||
        Failed(WriteClassValue(key + "\\0\\linux", "", path))) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT UnRegisterTypeLib(const Guid& libid, std::string_view version) {
    const std::string key = "TypeLib\\" + ToString(libid) + "\\" + std::string(version);
    DeleteClassValue(key + "\\0\\linux", "");
    return DeleteClassValue(key, "");
}

HRESULT RegisterCategory(const Guid& catid, std::uint32_t locale, std::string_view description) {
    char name[16];
    std::snprintf(name, sizeof name, "%x", locale);
    const std::string key = Classes("Component Categories\\" + ToString(catid));
    return registry::create_key(registry::Hive::LocalMachine, key, "") &&
                   registry::write_string(registry::Hive::LocalMachine, key, name,
                                          description.substr(0, 127))
               ? S_OK
               : E_FAIL;
}

HRESULT UnRegisterCategory(const Guid& catid) {
    const std::string key = Classes("Component Categories\\" + ToString(catid));
    for (const std::string& value : registry::value_names(registry::Hive::LocalMachine, key))
        registry::delete_value(registry::Hive::LocalMachine, key, value);
    return registry::delete_key(registry::Hive::LocalMachine, key) ? S_OK : S_FALSE;
}

HRESULT ClassesImplementing(const Guid& catid, std::vector<Guid>& classes) {
    classes.clear();
    const std::string root = Classes("CLSID");
    for (const std::string& name : registry::subkeys(registry::Hive::LocalMachine, root)) {
        Guid clsid;
        if (!ParseGuid(name, clsid)) continue;
        if (registry::key_exists(registry::Hive::LocalMachine,
                                 root + "\\" + name + "\\Implemented Categories\\" + ToString(catid))) {
            classes.push_back(clsid);
        }
    }
    return S_OK;
}

HRESULT ShortUserTypeName(const Guid& clsid, std::string& name) {
    const std::string key = "CLSID\\" + ToString(clsid);
    if (ReadClassValue(key + "\\AuxUserType\\3", "", name)) return S_OK;
    return ReadClassValue(key, "", name) ? S_OK : REGDB_E_CLASSNOTREG;
}

}  // namespace com
