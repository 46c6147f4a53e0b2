#include "com/registration.h"

#include <dlfcn.h>

#include <cctype>

#include <map>
#include <mutex>

#include "registry/registry.h"

namespace com {
namespace {

std::string ClassKey(std::string_view key) {
    return std::string(kClassesRoot) + "\\" + std::string(key);
}

std::string ServerKey(const Guid& clsid) { return "CLSID\\" + ToString(clsid); }

std::mutex g_mutex;
std::map<std::string, void*> g_libraries;

}  // namespace

HRESULT WriteClassValue(std::string_view key, std::string_view name, std::string_view value) {
    return registry::write_string(registry::Hive::LocalMachine, ClassKey(key), name, value)
               ? S_OK
               : E_FAIL;
}

HRESULT DeleteClassValue(std::string_view key, std::string_view name) {
    return registry::delete_value(registry::Hive::LocalMachine, ClassKey(key), name) ? S_OK
                                                                                     : E_FAIL;
}

HRESULT DeleteClassKey(std::string_view key) {
    const std::string path = ClassKey(key);
    for (const std::string& sub : registry::subkeys(registry::Hive::LocalMachine, path))
        DeleteClassKey(std::string(key) + "\\" + sub);
    return registry::delete_key(registry::Hive::LocalMachine, path) ? S_OK : S_FALSE;
}

bool ReadClassValue(std::string_view key, std::string_view name, std::string& value) {
    const auto v = registry::read_string(registry::Hive::LocalMachine, ClassKey(key), name);
    if (!v) return false;
    value = *v;
    return true;
}

HRESULT RegisterServer(const Guid& clsid, std::string_view description, std::string_view module,
                       std::string_view threadingModel) {
    const std::string key = ServerKey(clsid);
    for (const HRESULT hr :
         {WriteClassValue(key, "", description),
          WriteClassValue(key + "\\InprocServer32", "", module),
          WriteClassValue(key + "\\InprocServer32", "ThreadingModel", threadingModel)})
        if (Failed(hr)) return hr;
    return S_OK;
}

HRESULT RegisterProgId(std::string_view progId, std::string_view description, const Guid& clsid,
                       std::string_view curVer) {
    const std::string key(progId);
    if (const HRESULT hr = WriteClassValue(key, "", description); Failed(hr)) return hr;
    if (const HRESULT hr = WriteClassValue(key + "\\CLSID", "", ToString(clsid)); Failed(hr))
        return hr;
    if (!curVer.empty()) return WriteClassValue(key + "\\CurVer", "", curVer);
    return S_OK;
}

HRESULT RegisterImplementedCategory(const Guid& clsid, const Guid& category) {
    // The key alone is what marks the class; its default value stays empty.
    return WriteClassValue(ServerKey(clsid) + "\\Implemented Categories\\" + ToString(category), "",
                           "");
}

HRESULT SetShortName(const Guid& clsid, std::string_view name) {
    return WriteClassValue(ServerKey(clsid) + "\\AuxUserType\\2", "", name);
}

HRESULT SetThreadingModel(const Guid& clsid, std::string_view model) {
    return WriteClassValue(ServerKey(clsid) + "\\InprocServer32", "ThreadingModel", model);
}

HRESULT UnregisterServer(const Guid& clsid) {
    const std::string key = ServerKey(clsid);
    DeleteClassValue(key, "");
    DeleteClassValue(key + "\\InprocServer32", "");
    return DeleteClassValue(key + "\\InprocServer32", "ThreadingModel");
}

HRESULT UnregisterProgId(std::string_view progId) {
    const std::string key(progId);
    DeleteClassValue(key, "");
    DeleteClassValue(key + "\\CurVer", "");
    return DeleteClassValue(key + "\\CLSID", "");
}

HRESULT CLSIDFromProgID(std::string_view progId, Guid& clsid) {
    if (ParseGuid(progId, clsid)) return S_OK;
    std::string text;
    if (ReadClassValue(std::string(progId) + "\\CLSID", "", text) && ParseGuid(text, clsid))
        return S_OK;
    std::string curVer;
    if (ReadClassValue(std::string(progId) + "\\CurVer", "", curVer) && curVer != progId &&
        ReadClassValue(curVer + "\\CLSID", "", text) && ParseGuid(text, clsid))
        return S_OK;
    return REGDB_E_CLASSNOTREG;
}

HRESULT CreateInstance(const Guid& clsid, Ptr<Object>& object) {
    object.reset();
    std::string module;
    if (!ReadClassValue(ServerKey(clsid) + "\\InprocServer32", "", module) || module.empty())
        return REGDB_E_CLASSNOTREG;
    void* library = nullptr;
    {
        std::lock_guard lock(g_mutex);
        void*& held = g_libraries[module];
        if (!held) held = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        library = held;
    }
    if (!library) return CO_E_ERRORINDLL;
    const auto get =
        reinterpret_cast<GetClassObjectFunction>(::dlsym(library, "DllGetClassObject"));
    if (!get) return CO_E_ERRORINDLL;
    void* raw = nullptr;
    if (const HRESULT hr = get(&clsid, &IClassFactory::kIid, &raw); Failed(hr)) return hr;
    const auto factory = Ptr<Object>::Adopt(static_cast<Object*>(raw));
    auto* f = Query<IClassFactory>(factory);
    return f ? f->CreateInstance(object) : E_NOINTERFACE;
}

HRESULT CreateInstance(std::string_view progIdOrClsid, Ptr<Object>& object) {
    Guid clsid;
    if (const HRESULT hr = CLSIDFromProgID(progIdOrClsid, clsid); Failed(hr)) return hr;
    return CreateInstance(clsid, object);
}

std::string ModuleFileName(std::string_view path) {
    std::string text(path);
    if (text.size() < 4) return text;
    std::string extension = text.substr(text.size() - 4);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".dll") return text;
    const std::size_t slash = text.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return text.substr(0, start) + "lib" + text.substr(start, text.size() - 4 - start) + ".so";
}

namespace {

SelfRegistration RunSelfRegistration(std::string_view path, const char* name) {
    SelfRegistration r;
    const std::string module = ModuleFileName(path);
    void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        r.error = why ? why : module;
        return r;
    }
    r.loaded = true;
    using Entry = HRESULT (*)();
    if (const auto entry = reinterpret_cast<Entry>(::dlsym(library, name))) {
        r.found = true;
        r.result = entry();
    } else {
        const char* why = ::dlerror();
        r.error = why ? why : name;
    }
    ::dlclose(library);
    return r;
}

}  // namespace

SelfRegistration RegisterServerDll(std::string_view path) {
    return RunSelfRegistration(path, "DllRegisterServer");
}

SelfRegistration UnregisterServerDll(std::string_view path) {
    return RunSelfRegistration(path, "DllUnregisterServer");
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

HRESULT HandOutFactory(Ptr<Object> factory, const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!factory || !factory->QueryInterface(iid)) return E_NOINTERFACE;
    // The loader adopts the object itself and asks it for the factory.
    factory->AddRef();
    *out = factory.get();
    return S_OK;
}

}  // namespace com
