#pragma once
// Class registration in the registry layer (machine hive, "Software\Classes", as the system's
// class root) and components as shared libraries found by class identifier or ProgID.
//
// A component library exports
//   extern "C" com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid,
//                                              void** factory);
// which hands out an object (one reference, adopted by the caller) answering IClassFactory.
#include <string>
#include <string_view>

#include "com/com.h"

namespace com {

inline constexpr const char* kClassesRoot = "Software\\Classes";

class IClassFactory {
  public:
    static const Guid kIid;
    virtual ~IClassFactory() = default;
    virtual HRESULT CreateInstance(Ptr<Object>& object) = 0;
    // Keeps the module loaded while locked.
    virtual HRESULT LockServer(bool lock) {
        (void)lock;
        return S_OK;
    }
};
inline const Guid IClassFactory::kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");

// The class factory of T in the module whose usage Module counts.
template <typename T, typename Module>
class ClassFactory : public Object, public IClassFactory, private ModuleUsage<Module> {
  public:
    void* QueryInterface(const Guid& iid) override {
        if (iid == IClassFactory::kIid) return static_cast<IClassFactory*>(this);
        return Object::QueryInterface(iid);
    }
    HRESULT CreateInstance(Ptr<Object>& object) override {
        object = MakeObject<T>();
        return S_OK;
    }
    HRESULT LockServer(bool lock) override {
        ModuleUsage<Module>::Lock(lock);
        return S_OK;
    }
};
// DllGetClassObject's answer for one factory: the object (which the loader adopts and asks for
// the interface) with one reference, when it answers the interface.
HRESULT HandOutFactory(Ptr<Object> factory, const Guid& iid, void** out);

using GetClassObjectFunction = HRESULT (*)(const Guid*, const Guid*, void**);

// A value under the class root: key relative to it ("CLSID\{...}\InprocServer32"), value name
// ("" for the key's default value).
HRESULT WriteClassValue(std::string_view key, std::string_view name, std::string_view value);
HRESULT DeleteClassValue(std::string_view key, std::string_view name);
// The key with everything below it; S_FALSE when there was none.
HRESULT DeleteClassKey(std::string_view key);
bool ReadClassValue(std::string_view key, std::string_view name, std::string& value);

// "CLSID\{clsid}" with its description, InprocServer32 = module and ThreadingModel.
HRESULT RegisterServer(const Guid& clsid, std::string_view description, std::string_view module,
                       std::string_view threadingModel);
// A ProgID's description and class; curVer: the version-dependent ProgID, or empty.
HRESULT RegisterProgId(std::string_view progId, std::string_view description, const Guid& clsid,
                       std::string_view curVer = {});
// The class's "Implemented Categories\{category}" key.
HRESULT RegisterImplementedCategory(const Guid& clsid, const Guid& category);
// The class's short name: the default value of its "AuxUserType\2" key.
HRESULT SetShortName(const Guid& clsid, std::string_view name);
// "ThreadingModel" of the class's "InprocServer32" key.
HRESULT SetThreadingModel(const Guid& clsid, std::string_view model);
// Removes what RegisterServer and RegisterProgId wrote.
HRESULT UnregisterServer(const Guid& clsid);
HRESULT UnregisterProgId(std::string_view progId);

// The class of a ProgID (following "CurVer" when the ProgID has no class of its own) or of a
// class identifier text; REGDB_E_CLASSNOTREG when there is none.
HRESULT CLSIDFromProgID(std::string_view progId, Guid& clsid);
// A new object of a registered class, its library loaded on first use (and kept).
HRESULT CreateInstance(const Guid& clsid, Ptr<Object>& object);
HRESULT CreateInstance(std::string_view progIdOrClsid, Ptr<Object>& object);

// The shared library a component's file name stands for: "x.dll" (any case) is the "libx.so"
// beside it, the name it is built with here; any other name stands as it is.
std::string ModuleFileName(std::string_view path);

// A library's self-registration export run once: the library is loaded, the export called and
// the library unloaded again. loaded and found tell how far it got; error holds the loader's
// reason when either is false.
struct SelfRegistration {
    bool loaded = false, found = false;
    HRESULT result = E_FAIL;
    std::string error;
    bool Succeeded() const { return loaded && found && com::Succeeded(result); }
};
// "DllRegisterServer" of the library (through ModuleFileName).
SelfRegistration RegisterServerDll(std::string_view path);
// "DllUnregisterServer" alike.
SelfRegistration UnregisterServerDll(std::string_view path);

// The path of the shared library (or program) holding the address.
std::string ModulePathOf(const void* address);

}  // namespace com
