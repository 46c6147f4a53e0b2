#include "registry_values.h"

#include "path.h"

namespace setup {

CXRegString::CXRegString(Hive root, std::string key, std::string name, std::string value, bool load,
                         bool write_on_destroy)
    : m_root(root),
      m_key(std::move(key)),
      m_name(std::move(name)),
      m_value(std::move(value)),
      m_writeOnDestroy(write_on_destroy) {
    if (load)
        if (auto read = registry::read_string(m_root, m_key, m_name)) m_value = *read;
}

CXRegString::~CXRegString() {
    if (m_changed && m_writeOnDestroy) Save();
}

void CXRegString::Set(std::string value) {
    m_value = std::move(value);
    m_changed = true;
}

bool CXRegString::Save() {
    const bool ok = registry::create_key(m_root, m_key, "") &&
                    registry::write_string(m_root, m_key, m_name, m_value);
    if (ok) m_changed = false;
    return ok;
}

CXRegDword::CXRegDword(Hive root, std::string key, std::string name, std::uint32_t value, bool load,
                       bool write_on_destroy)
    : m_root(root),
      m_key(std::move(key)),
      m_name(std::move(name)),
      m_value(value),
      m_writeOnDestroy(write_on_destroy) {
    if (load)
        if (auto read = registry::read_integer(m_root, m_key, m_name))
            m_value = std::uint32_t(*read);
}

CXRegDword::~CXRegDword() {
    if (m_changed && m_writeOnDestroy) Save();
}

void CXRegDword::Set(std::uint32_t value) {
    m_value = value;
    m_changed = true;
}

bool CXRegDword::Save() {
    const bool ok = registry::create_key(m_root, m_key, "") &&
                    registry::write_integer(m_root, m_key, m_name, m_value);
    if (ok) m_changed = false;
    return ok;
}

CXSharedDllCount::CXSharedDllCount(const std::string& path)
    : CXRegDword(Hive::LocalMachine, kSharedDllsKey, path, 0, true, false) {}

CXSharedDllCount::~CXSharedDllCount() {
    if (m_value)
        Save();
    else
        registry::delete_value(m_root, m_key, m_name);
}

bool RegisterAppPath(const std::string& exe_path) {
    const CXPath path(exe_path);
    const std::string key = std::string(kAppPathsKey) + "\\" + path.GetFileNameAndExtension();
    return registry::create_key(Hive::LocalMachine, key, "") &&
           registry::write_string(Hive::LocalMachine, key, "", exe_path) &&
           registry::write_string(Hive::LocalMachine, key, "Path", path.GetDirectory());
}

bool UnregisterAppPath(const std::string& exe_path) {
    return registry::delete_key(Hive::LocalMachine, std::string(kAppPathsKey) + "\\" +
                                                        CXPath(exe_path).GetFileNameAndExtension());
}

bool RegisterUninstall(const std::string& command, const std::string& key_name,
                       const std::string& display_name) {
    const std::string key = std::string(kUninstallKey) + "\\" + key_name;
    return registry::create_key(Hive::LocalMachine, key, "") &&
           registry::write_string(Hive::LocalMachine, key, "DisplayName", display_name) &&
           registry::write_string(Hive::LocalMachine, key, "UninstallString", command);
}

bool UnregisterUninstall(const std::string& key_name) {
    return registry::delete_key(Hive::LocalMachine, std::string(kUninstallKey) + "\\" + key_name);
}

}  // namespace setup
