#pragma once
// The toolkit's registry object (typed values, booleans, reads that create a missing value with
// its default, optional expansion of environment references), the database user that builds a
// gateway program's connect string from its registry values with the password kept protected,
// and the one-value statement run.
#include <cstdint>
#include <optional>
#include <string>

#include "odbc/database.h"
#include "registry/registry.h"

using DWORD = std::uint32_t;

class JwRegistry {
  public:
    // Access masks as the programs pass them; this layer checks only that a key is open.
    static constexpr unsigned kQueryValue = 0x1, kSetValue = 0x2, kCreateSubKey = 0x4,
                              kAllAccess = 0xF003F;

    explicit JwRegistry(bool expand = false) : expand_(expand) {}
    virtual ~JwRegistry() = default;

    // The root key; this layer has no other machines.
    bool Connect(registry::Hive hive);
    // An existing key below the root; false when it is missing or refused.
    bool Open(const std::string& key, unsigned access = kAllAccess);
    void Close();

    virtual bool GetValue(const char* name, DWORD& value);
    // With the expand flag, %NAME% references come back expanded (1024 characters at most).
    virtual bool GetValue(const char* name, std::string& value);
    virtual bool SetValue(const char* name, DWORD value);
    virtual bool SetValue(const char* name, const std::string& value);
    bool GetBooleanValue(const char* name, bool& value);
    bool SetBooleanValue(const char* name, bool value);

    // The value when it can be read; otherwise the default, written as the value. False when
    // neither works.
    bool GetValue(const char* name, DWORD& value, DWORD default_value);
    bool GetValue(const char* name, std::string& value, const std::string& default_value);
    bool GetBooleanValue(const char* name, bool& value, bool default_value);

  private:
    bool expand_;
    std::optional<registry::Hive> hive_;
    std::optional<std::string> key_;
};

class JwDatabaseUser {
  public:
    static constexpr const char* pszDatabase = "\\DATABASE";
    static constexpr const char* pszUIDKey = "UID";
    static constexpr const char* pszPASSWORDKey = "PWD";
    static constexpr const char* pszDSNKey = "DSN";
    static constexpr const char* csVOSTRANE_REGISTRY_PATH = "SOFTWARE\\Vostrane";

    JwDatabaseUser(const char* registry_path = nullptr, const char* database = nullptr);
    bool bInitialise();
    // "UID=user;PWD=password;DSN=source", the parts that are set; false without a DSN.
    bool bGetODBCStringEx(std::string& connect);
    // "ODBC;" and the above; "ODBC;" alone and false when that fails.
    bool bGetODBCString(std::string& connect);
    bool bSetPassword(const std::string& password);
    const std::string& KeyPath() const { return key_path_; }

  private:
    bool GetValue(const char* name, std::string& value);
    static std::optional<std::string> csEncrypt(const std::string& password);
    // A stored value not in protected form is the password as it stands; none for a protected
    // one that does not open on this machine.
    static std::optional<std::string> csDecrypt(const std::string& stored);

    JwRegistry registry_;
    std::string key_path_;
    std::string database_;
};

// Runs a statement and returns the first column of its first row. Database errors throw
// gwodbc::CDBException.
class JwExecSP {
  public:
    explicit JwExecSP(gwodbc::CDatabase* database) : database_(database) {}
    // 0 when no row comes back; also stored through `result` when given.
    long lExecuteSP(const std::string& statement, long* result = nullptr);
    // True when a row came back; the text is cut to 255 characters.
    bool bExecuteSP(const std::string& statement, std::string& result);
    void vExecuteSP(const std::string& statement);

  private:
    // The first column of the first row as text; none without a row.
    std::optional<std::string> FirstCell(const std::string& statement, std::size_t max);

    gwodbc::CDatabase* database_;
};
