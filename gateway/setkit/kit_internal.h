#pragma once
// What both of the kit's layouts share: the sealing of key material under a PIN, statement
// handles of the caller's connection and whole-column reads.
#include <openssl/crypto.h>
#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace setkit::internal {

inline constexpr std::size_t kKeySize = 32, kSaltSize = 16, kNonceSize = 12, kTagSize = 16;

// Wipes a secret however its scope is left.
struct Secret {
    std::uint8_t bytes[kKeySize] = {};
    ~Secret() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// A statement handle of the caller's connection, freed at scope end.
struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit Statement(SQLHDBC connection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle)))
            handle = SQL_NULL_HSTMT;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

SQLCHAR* Chars(const std::string& text);
std::string Reasons(SQLHSTMT statement, SQLHDBC connection);
// The salt text: the rounds and the salt bytes in hexadecimal, bound into the sealed data.
std::string SaltText(unsigned iterations, const std::uint8_t* salt);
bool ParseSalt(const std::string& text, unsigned& iterations, std::vector<std::uint8_t>& salt);
bool DeriveKey(std::span<const std::uint8_t> pin, const std::vector<std::uint8_t>& salt,
               unsigned iterations, Secret& key);
// nonce | cipher text | tag of the plain bytes under `key`, the salt text as associated data.
bool Seal(const Secret& key, const std::string& salt_text, const std::uint8_t* plain,
          std::size_t size, std::vector<std::uint8_t>& sealed);
// False when the tag does not verify: another PIN, or a changed row.
bool Open(const Secret& key, const std::string& salt_text, const std::vector<std::uint8_t>& sealed,
          std::uint8_t* plain, std::size_t size);
// A column read whole; false on a driver failure. NULL reads empty.
bool ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type,
                std::vector<std::uint8_t>& bytes);
// The first type name the driver gives for `sql_type`, empty when it names none.
std::string TypeName(SQLHDBC connection, SQLSMALLINT sql_type);
std::string LongBinaryType(SQLHDBC connection);
bool Run(SQLHDBC connection, const std::string& sql, std::string* error);
// The choice number and body of a message's [n] EXPLICIT value; false when it is not one whole
// context-tagged value.
bool MessageChoice(std::span<const std::uint8_t> tagged, int& choice,
                   std::span<const std::uint8_t>& body);

}  // namespace setkit::internal
