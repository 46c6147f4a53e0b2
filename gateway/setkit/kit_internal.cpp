#include "setkit/kit_internal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlext.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "odbc/odbc.h"

namespace setkit::internal {

SQLCHAR* Chars(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

std::string Reasons(SQLHSTMT statement, SQLHDBC connection) {
    std::string text;
    for (const odbc::Diagnostic& d : odbc::ReadDiagnostics(statement, connection, SQL_NULL_HENV))
        text += d.message + "\n";
    return text;
}

std::string SaltText(unsigned iterations, const std::uint8_t* salt) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%u$", iterations);
    for (std::size_t i = 0; i < kSaltSize; ++i)
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%02x", salt[i]);
    return text;
}

bool ParseSalt(const std::string& text, unsigned& iterations, std::vector<std::uint8_t>& salt) {
    const std::size_t dollar = text.find('$');
    if (dollar == std::string::npos || dollar == 0 || dollar > 10) return false;
    unsigned long rounds = 0;
    for (std::size_t i = 0; i < dollar; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        rounds = rounds * 10 + static_cast<unsigned long>(text[i] - '0');
    }
    const std::string hex = text.substr(dollar + 1);
    if (rounds == 0 || rounds > 0xFFFFFFFFul || hex.size() != 2 * kSaltSize) return false;
    salt.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        for (char c : {hex[i], hex[i + 1]}) {
            const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (v < 0) return false;
            byte = byte * 16 + static_cast<unsigned>(v);
        }
        salt.push_back(static_cast<std::uint8_t>(byte));
    }
    iterations = static_cast<unsigned>(rounds);
    return true;
}

bool DeriveKey(std::span<const std::uint8_t> pin, const std::vector<std::uint8_t>& salt,
               unsigned iterations, Secret& key) {
    return PKCS5_PBKDF2_HMAC(
               reinterpret_cast<const char*>(pin.data()), static_cast<int>(pin.size()), salt.data(),
               static_cast<int>(salt.size()), static_cast<int>(std::min(iterations, 0x7FFFFFFFu)),
               EVP_sha256(), kKeySize, key.bytes) == 1;
}

bool Seal(const Secret& key, const std::string& salt_text, const std::uint8_t* plain,
          std::size_t size, std::vector<std::uint8_t>& sealed) {
    sealed.assign(kNonceSize + size + kTagSize, 0);
    if (RAND_bytes(sealed.data(), kNonceSize) != 1) return false;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    if (!c) return false;
    int n = 0;
    bool ok =
        EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.bytes, sealed.data()) == 1 &&
        EVP_EncryptUpdate(c, nullptr, &n, reinterpret_cast<const std::uint8_t*>(salt_text.data()),
                          static_cast<int>(salt_text.size())) == 1 &&
        EVP_EncryptUpdate(c, sealed.data() + kNonceSize, &n, plain, static_cast<int>(size)) == 1 &&
        EVP_EncryptFinal_ex(c, sealed.data() + kNonceSize + n, &n) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, kTagSize, sealed.data() + kNonceSize + size) ==
            1;
    EVP_CIPHER_CTX_free(c);
    return ok;
}

bool Open(const Secret& key, const std::string& salt_text, const std::vector<std::uint8_t>& sealed,
          std::uint8_t* plain, std::size_t size) {
    if (sealed.size() != kNonceSize + size + kTagSize) return false;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    if (!c) return false;
    std::uint8_t tag[kTagSize];
    std::memcpy(tag, sealed.data() + kNonceSize + size, kTagSize);
    int n = 0;
    bool ok =
        EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.bytes, sealed.data()) == 1 &&
        EVP_DecryptUpdate(c, nullptr, &n, reinterpret_cast<const std::uint8_t*>(salt_text.data()),
                          static_cast<int>(salt_text.size())) == 1 &&
        EVP_DecryptUpdate(c, plain, &n, sealed.data() + kNonceSize, static_cast<int>(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
        EVP_DecryptFinal_ex(c, plain + n, &n) == 1;
    EVP_CIPHER_CTX_free(c);
    if (!ok) OPENSSL_cleanse(plain, size);
    return ok;
}

bool ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type,
                std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint8_t buffer[1024];
    const std::size_t room = type == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, column, type, buffer, sizeof buffer, &indicator);
        if (r == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(r)) return false;
        if (indicator == SQL_NULL_DATA) return true;
        const std::size_t got =
            indicator == SQL_NO_TOTAL
                ? room
                : std::min<std::size_t>(static_cast<std::size_t>(indicator), room);
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (r == SQL_SUCCESS) return true;
    }
}

std::string TypeName(SQLHDBC connection, SQLSMALLINT sql_type) {
    Statement statement(connection);
    std::string name;
    if (statement.handle != SQL_NULL_HSTMT &&
        SQL_SUCCEEDED(SQLGetTypeInfo(statement.handle, sql_type)) &&
        SQL_SUCCEEDED(SQLFetch(statement.handle))) {
        std::vector<std::uint8_t> text;
        if (ReadColumn(statement.handle, 1, SQL_C_CHAR, text))
            name.assign(text.begin(), text.end());
    }
    return name;
}

std::string LongBinaryType(SQLHDBC connection) {
    const std::string name = TypeName(connection, SQL_LONGVARBINARY);
    return name.empty() ? "blob" : name;
}

bool Run(SQLHDBC connection, const std::string& sql, std::string* error) {
    Statement statement(connection);
    if (statement.handle == SQL_NULL_HSTMT) {
        if (error) *error = Reasons(SQL_NULL_HSTMT, connection);
        return false;
    }
    const SQLRETURN r = SQLExecDirect(statement.handle, Chars(sql), SQL_NTS);
    if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA) return true;
    if (error) *error = sql + ": " + Reasons(statement.handle, connection);
    return false;
}

bool Execute(SQLHDBC connection, const std::string& sql, const std::vector<Param>& params,
             SQLLEN* rows) {
    Statement statement(connection);
    if (statement.handle == SQL_NULL_HSTMT) return false;
    std::vector<SQLLEN> lengths(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        lengths[i] = static_cast<SQLLEN>(p.bytes.size());
        if (!SQL_SUCCEEDED(SQLBindParameter(
                statement.handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                p.binary ? SQL_C_BINARY : SQL_C_CHAR, p.binary ? SQL_LONGVARBINARY : SQL_VARCHAR,
                std::max<SQLULEN>(p.bytes.size(), 1), 0, Chars(p.bytes), lengths[i], &lengths[i])))
            return false;
    }
    const SQLRETURN r = SQLExecDirect(statement.handle, Chars(sql), SQL_NTS);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) return false;
    if (rows && !SQL_SUCCEEDED(SQLRowCount(statement.handle, rows))) *rows = 0;
    return true;
}

int OpenConfigRow(std::span<const std::uint8_t> pin, const std::string& salt_text,
                  const std::vector<std::uint8_t>& sealed, std::uint8_t* plain, std::size_t size) {
    unsigned iterations = 0;
    std::vector<std::uint8_t> salt;
    if (!ParseSalt(salt_text, iterations, salt)) return SE_Config;
    Secret key;
    if (!DeriveKey(pin, salt, iterations, key)) return SE_Memory;
    return Open(key, salt_text, sealed, plain, size) ? kOk : SE_Startup;
}

int WriteConfigRow(SQLHDBC connection, std::span<const std::uint8_t> pin, unsigned iterations,
                   std::string* error, std::span<const std::uint8_t> more) {
    std::uint8_t salt[kSaltSize];
    Secret master, key;
    if (RAND_bytes(salt, sizeof salt) != 1 || RAND_bytes(master.bytes, kKeySize) != 1)
        return SE_Startup;
    const std::string salt_text = SaltText(iterations, salt);
    std::vector<std::uint8_t> sealed, plain(master.bytes, master.bytes + kKeySize);
    plain.insert(plain.end(), more.begin(), more.end());
    const bool made =
        DeriveKey(pin, std::vector<std::uint8_t>(salt, salt + kSaltSize), iterations, key) &&
        Seal(key, salt_text, plain.data(), plain.size(), sealed);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!made) return SE_Memory;

    Statement statement(connection);
    if (statement.handle == SQL_NULL_HSTMT) return SE_DatabaseError;
    std::string insert =
        "INSERT INTO Config (creationdate, lastupdatedate, masterkeysalt, encrypteddata) "
        "VALUES (?, ?, ?, ?)";
    SQLINTEGER now = static_cast<SQLINTEGER>(std::time(nullptr));
    SQLLEN now_length = 0, salt_length = static_cast<SQLLEN>(salt_text.size()),
           sealed_length = static_cast<SQLLEN>(sealed.size());
    const bool bound =
        SQL_SUCCEEDED(SQLBindParameter(statement.handle, 1, SQL_PARAM_INPUT, SQL_C_SLONG,
                                       SQL_INTEGER, 0, 0, &now, 0, &now_length)) &&
        SQL_SUCCEEDED(SQLBindParameter(statement.handle, 2, SQL_PARAM_INPUT, SQL_C_SLONG,
                                       SQL_INTEGER, 0, 0, &now, 0, &now_length)) &&
        SQL_SUCCEEDED(SQLBindParameter(statement.handle, 3, SQL_PARAM_INPUT, SQL_C_CHAR,
                                       SQL_VARCHAR, 56, 0, Chars(salt_text), salt_length,
                                       &salt_length)) &&
        SQL_SUCCEEDED(SQLBindParameter(statement.handle, 4, SQL_PARAM_INPUT, SQL_C_BINARY,
                                       SQL_LONGVARBINARY, sealed.size(), 0, sealed.data(),
                                       sealed_length, &sealed_length));
    if (!bound || !SQL_SUCCEEDED(SQLExecDirect(statement.handle, Chars(insert), SQL_NTS))) {
        if (error) *error = "Config: " + Reasons(statement.handle, connection);
        return SE_DatabaseError;
    }
    return kOk;
}

}  // namespace setkit::internal
