#pragma once
// Registry values the installer keeps: strings and numbers read over a default and written back
// when changed, shared-library use counts and the system's lists of programs.
#include <cstdint>
#include <string>

#include "registry/registry.h"

namespace setup {

using registry::Hive;

class CXRegString {
  public:
    CXRegString(Hive root, std::string key, std::string name, std::string value = {},
                bool load = true, bool write_on_destroy = false);
    ~CXRegString();
    CXRegString(const CXRegString&) = delete;
    CXRegString& operator=(const CXRegString&) = delete;

    const std::string& Value() const { return m_value; }
    // Marks the value changed even when it is the one loaded.
    void Set(std::string value);
    bool Save();

  private:
    Hive m_root;
    std::string m_key, m_name, m_value;
    bool m_changed = false, m_writeOnDestroy;
};

class CXRegDword {
  public:
    CXRegDword(Hive root, std::string key, std::string name, std::uint32_t value = 0,
               bool load = true, bool write_on_destroy = false);
    virtual ~CXRegDword();
    CXRegDword(const CXRegDword&) = delete;
    CXRegDword& operator=(const CXRegDword&) = delete;

    std::uint32_t Value() const { return m_value; }
    void Set(std::uint32_t value);
    bool Save();

  protected:
    Hive m_root;
    std::string m_key, m_name;
    std::uint32_t m_value;
    bool m_changed = false, m_writeOnDestroy;
};

// The use count of one shared file, written back (or removed at 0) on destruction.
class CXSharedDllCount : public CXRegDword {
  public:
    explicit CXSharedDllCount(const std::string& path);
    ~CXSharedDllCount() override;
    void Increment() { Set(m_value + 1); }
    void Decrement() { Set(m_value ? m_value - 1 : 0); }
    bool IsUsed() const { return m_value != 0; }
};

inline constexpr char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
inline constexpr char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool RegisterAppPath(const std::string& exe_path);
bool UnregisterAppPath(const std::string& exe_path);
bool RegisterUninstall(const std::string& command, const std::string& key_name,
                       const std::string& display_name);
bool UnregisterUninstall(const std::string& key_name);

}  // namespace setup
