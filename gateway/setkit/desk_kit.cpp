#include "setkit/desk_kit.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/rsa.h>
#include <sqlext.h>
#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <new>

#include "com/com.h"
#include "setkit/cert_messages.h"
#include "setkit/kit_internal.h"
#include "svc/certificate.h"

namespace setkit::desk {

using namespace internal;

// The certificate exchange under way: what its next request needs and its answers must repeat.
struct Exchange {
    bool active = false;
    long key_set_id = 0;
    int request_type = certmsg::kSignature;
    std::string brand, id_data, bin, language = "en ";
    certmsg::Ids ids;
    std::vector<std::uint8_t> signature_key, exchange_key;  // PKCS #8, wiped when done
    void Clear() {
        for (auto* key : {&signature_key, &exchange_key})
            if (!key->empty()) OPENSSL_cleanse(key->data(), key->size());
        *this = Exchange{};
    }
    ~Exchange() {
        for (auto* key : {&signature_key, &exchange_key})
            if (!key->empty()) OPENSSL_cleanse(key->data(), key->size());
    }
};

struct Kit {
    Role role = Role::kMerchant;
    Callouts* callouts = nullptr;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    std::uint8_t master_key[kKeySize] = {};
    Exchange exchange;
    ~Kit() { OPENSSL_cleanse(master_key, sizeof master_key); }
};

namespace {

constexpr std::string_view kBlob = "**BlobValue**";
constexpr const char* kSha1Oid = "1.3.14.3.2.26";

void Notice(Callouts& callouts, int code, const std::string& text = {}, int transaction = 0) {
    ErrorReport report;
    report.transaction_type = transaction;
    report.severity = 1;
    ErrorEntry entry;
    entry.code = code;
    if (!text.empty()) {
        entry.first.type = 4;
        entry.first.bytes.assign(text.begin(), text.end());
    }
    report.errors.push_back(std::move(entry));
    callouts.ErrorNotice(report);
}

// One statement value: a number, a text or bytes.
struct Value {
    enum Kind { kNumber, kText, kBytes } kind = kNumber;
    long number = 0;
    std::string text;
    std::vector<std::uint8_t> bytes;
    SQLLEN length = 0;
};
Value Number(long n) { return {Value::kNumber, n, {}, {}, 0}; }
Value Text(std::string t) { return {Value::kText, 0, std::move(t), {}, 0}; }
Value Bytes(std::span<const std::uint8_t> b) {
    return {Value::kBytes, 0, {}, {b.begin(), b.end()}, 0};
}

// Runs `sql` with `values` bound in order; the driver's code, the SQL error hook told of a
// failure (no data is no failure).
SQLRETURN Execute(Kit& kit, Statement& statement, const std::string& sql,
                  std::vector<Value>& values) {
    if (statement.handle == SQL_NULL_HSTMT) {
        kit.callouts->SqlError(SQL_ERROR, SQL_NULL_HSTMT);
        return SQL_ERROR;
    }
    SQLRETURN r = SQLPrepare(statement.handle, Chars(sql), SQL_NTS);
    for (std::size_t i = 0; SQL_SUCCEEDED(r) && i < values.size(); ++i) {
        Value& v = values[i];
        const auto n = static_cast<SQLUSMALLINT>(i + 1);
        switch (v.kind) {
            case Value::kNumber:
                r = SQLBindParameter(statement.handle, n, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER,
                                     0, 0, &v.number, 0, nullptr);
                break;
            case Value::kText:
                v.length = static_cast<SQLLEN>(v.text.size());
                r = SQLBindParameter(statement.handle, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                     v.text.size() + 1, 0, v.text.data(), v.length, &v.length);
                break;
            case Value::kBytes:
                v.length = static_cast<SQLLEN>(v.bytes.size());
                r = SQLBindParameter(statement.handle, n, SQL_PARAM_INPUT, SQL_C_BINARY,
                                     SQL_LONGVARBINARY, v.bytes.size() + 1, 0, v.bytes.data(),
                                     v.length, &v.length);
                break;
        }
    }
    if (SQL_SUCCEEDED(r)) r = SQLExecute(statement.handle);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) kit.callouts->SqlError(r, statement.handle);
    return r;
}

int Run(Kit& kit, const std::string& sql, std::vector<Value> values = {}) {
    Statement statement(kit.hdbc);
    const SQLRETURN r = Execute(kit, statement, sql, values);
    return SQL_SUCCEEDED(r) || r == SQL_NO_DATA ? kOk : SE_Database;
}

std::string Base64(const std::uint8_t* bytes, std::size_t size) {
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes,
                                  static_cast<int>(size));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

bool Unbase64(const std::string& text, std::vector<std::uint8_t>& bytes) {
    bytes.assign(text.size(), 0);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    std::size_t size = static_cast<std::size_t>(n);
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    bytes.resize(size);
    return true;
}

}  // namespace

bool DescribeCertificate(std::span<const std::uint8_t> der, CertRow& row) {
    if (der.empty() || der.size() > 0xFFFFFF) return false;
    CVKLSETCertificate certificate;
    std::vector<std::uint8_t> copy(der.begin(), der.end());
    if (certificate.PutDEREncoded(copy.data(), static_cast<unsigned>(copy.size()), nullptr) !=
        eVKL_OK)
        return false;
    row.der = std::move(copy);
    std::uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(row.der.data(), row.der.size(), digest);
    row.thumbprint = Base64(digest, sizeof digest);
    row.subject = static_cast<char*>(*certificate.GetSubjectName());
    row.issuer = static_cast<char*>(*certificate.GetIssuerName());
    const CVKLItem* serial = certificate.GetSerialNumber();
    char hex[3];
    for (unsigned i = 0; i < serial->GetLength(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", serial->GetBuffer()[i]);
        row.serial += hex;
    }
    row.type = certificate.GetCertificateType();
    // The row keeps the usage bits one place lower than their first DER byte.
    row.key_usage = certificate.GetKeyUsage() >> 1;
    const CVKLItem* key = certificate.GetSubjectPublicKeyInfo();
    row.public_key.assign(key->GetBuffer(), key->GetBuffer() + key->GetLength());
    return true;
}

namespace {

// Whether `der` carries a signature that the key of `issuer_der` verifies.
bool SignedBy(const std::vector<std::uint8_t>& der, const std::vector<std::uint8_t>& issuer_der) {
    const unsigned char* p = der.data();
    X509* subject = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    p = issuer_der.data();
    X509* issuer = d2i_X509(nullptr, &p, static_cast<long>(issuer_der.size()));
    bool ok = false;
    if (subject && issuer) {
        EVP_PKEY* key = X509_get0_pubkey(issuer);
        ok = key && X509_verify(subject, key) == 1;
    }
    X509_free(subject);
    X509_free(issuer);
    return ok;
}

int StoreCertificate(Kit& kit, const CertRow& row, int status) {
    if (int r = Run(kit, "delete from Cert where thumbprint = ?", {Text(row.thumbprint)}))
        return r;
    if (int r = Run(kit, "delete from Cert where issuername = ? and serialnumber = ?",
                    {Text(row.issuer), Text(row.serial)}))
        return r;
    const long now = static_cast<long>(std::time(nullptr));
    return Run(kit,
               "insert into Cert (creationdate, lastupdatedate, certificateasn1, thumbprintdalg, "
               "thumbprint, certtype, keyusage, subjectname, publickeytype, keypublickey, "
               "issuername, serialnumber, auththumb, certstatus) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {Number(now), Number(now), Bytes(row.der), Text(kSha1Oid), Text(row.thumbprint),
                Number(row.type), Number(row.key_usage), Text(row.subject), Number(1),
                Bytes(row.public_key), Text(row.issuer), Text(row.serial), Text(""),
                Number(status)});
}

struct Stored {
    std::vector<std::uint8_t> der;
    std::string subject, issuer, thumbprint;
    long status = 0;
};

// Every Cert row's DER, names, thumbprint and status; false on a driver failure.
bool ReadCertificates(Kit& kit, std::vector<Stored>& rows) {
    Statement statement(kit.hdbc);
    std::vector<Value> none;
    if (!SQL_SUCCEEDED(Execute(kit, statement,
                               "select certificateasn1, subjectname, issuername, thumbprint, "
                               "certstatus from Cert",
                               none)))
        return false;
    for (;;) {
        const SQLRETURN r = SQLFetch(statement.handle);
        if (r == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(r)) {
            kit.callouts->SqlError(r, statement.handle);
            return false;
        }
        Stored row;
        std::vector<std::uint8_t> text;
        if (!ReadColumn(statement.handle, 1, SQL_C_BINARY, row.der)) return false;
        for (auto [column, target] : {std::pair{2, &row.subject}, {3, &row.issuer},
                                      {4, &row.thumbprint}}) {
            if (!ReadColumn(statement.handle, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, text))
                return false;
            target->assign(text.begin(), text.end());
        }
        if (!ReadColumn(statement.handle, 5, SQL_C_CHAR, text)) return false;
        row.status = std::strtol(std::string(text.begin(), text.end()).c_str(), nullptr, 10);
        rows.push_back(std::move(row));
    }
}

// Gives each certificate that is not yet verified the status its issuer's row allows: verified
// when a verified row of its issuer's name signed it, invalid when that row did not, unverified
// while no such row is stored. Runs until nothing changes, so load order does not matter.
int CheckStatuses(Kit& kit) {
    std::vector<Stored> rows;
    if (!ReadCertificates(kit, rows)) return SE_Database;
    for (bool changed = true; changed;) {
        changed = false;
        for (Stored& row : rows) {
            if (row.status == kVerified || row.subject == row.issuer) continue;
            long status = kUnverified;
            std::string authority;
            for (const Stored& issuer : rows) {
                if (issuer.status != kVerified || issuer.subject != row.issuer) continue;
                status = SignedBy(row.der, issuer.der) ? kVerified : kInvalid;
                authority = issuer.thumbprint;
                if (status == kVerified) break;
            }
            if (status == row.status) continue;
            row.status = status;
            changed = status == kVerified;
            if (int r = Run(kit,
                            "update Cert set certstatus = ?, auththumb = ?, lastupdatedate = ? "
                            "where thumbprint = ?",
                            {Number(status), Text(authority),
                             Number(static_cast<long>(std::time(nullptr))), Text(row.thumbprint)}))
                return r;
        }
    }
    return kOk;
}

std::string TableText(const char* name) {
    std::string text = name;
    if (text.rfind("CertTrans", 0) == 0) text = "CertTrans";
    if (text.rfind("*****", 0) == 0) text.erase(0, 5);
    return "Unable to create " + text + " table";
}

int Connect(Kit& kit) {
    SQLHDBC connection = SQL_NULL_HDBC;
    const int r = kit.callouts->Connect(connection);
    if (r != kOk) return r;
    kit.hdbc = connection;
    return kOk;
}

}  // namespace

std::string PrepareStatement(std::string text, const std::string& long_type, Role role) {
    std::string type = long_type.substr(0, kBlob.size());
    type.resize(kBlob.size(), ' ');
    for (std::size_t at = text.find(kBlob); at != std::string::npos; at = text.find(kBlob, at))
        text.replace(at, kBlob.size(), type);
    const std::string prefix = role == Role::kAcquirer ? "  Acq" : "Merch";
    for (std::size_t at = text.find("*****"); at != std::string::npos; at = text.find("*****", at))
        text.replace(at, 5, prefix);
    return text;
}

SQLHDBC Connection(const Kit* kit) { return kit ? kit->hdbc : SQL_NULL_HDBC; }

int Startup(Role role, Callouts& callouts, std::span<const std::uint8_t> pin, Kit*& handle) {
    handle = nullptr;
    auto kit = std::unique_ptr<Kit>(new (std::nothrow) Kit);
    if (!kit) return SE_Database;
    kit->role = role;
    kit->callouts = &callouts;
    if (int r = Connect(*kit)) {
        Notice(callouts, r);
        return r;
    }
    std::string salt0, salt1;
    std::vector<std::uint8_t> sealed;
    {
        Statement statement(kit->hdbc);
        std::vector<Value> none;
        SQLRETURN r = Execute(*kit, statement,
                              "select masterkeysalt0, masterkeysalt1, encrypteddata from Config",
                              none);
        if (SQL_SUCCEEDED(r)) {
            r = SQLFetch(statement.handle);
            if (!SQL_SUCCEEDED(r)) callouts.SqlError(r, statement.handle);
        }
        std::vector<std::uint8_t> a, b;
        if (!SQL_SUCCEEDED(r) || !ReadColumn(statement.handle, 1, SQL_C_CHAR, a) ||
            !ReadColumn(statement.handle, 2, SQL_C_CHAR, b) ||
            !ReadColumn(statement.handle, 3, SQL_C_BINARY, sealed)) {
            const int code = r == SQL_NO_DATA ? SE_RecordNotFound : SE_Database;
            Notice(callouts, code);
            callouts.Disconnect();
            return code;
        }
        salt0.assign(a.begin(), a.end());
        salt1.assign(b.begin(), b.end());
    }
    std::vector<std::uint8_t> salt;
    const unsigned long rounds = std::strtoul(salt1.c_str(), nullptr, 10);
    Secret key;
    if (!Unbase64(salt0, salt) || rounds == 0 || rounds > 0x7FFFFFFF ||
        !DeriveKey(pin, salt, static_cast<unsigned>(rounds), key) ||
        !Open(key, salt0 + "$" + salt1, sealed, kit->master_key, kKeySize)) {
        Notice(callouts, SE_InvalidPin);
        callouts.Disconnect();
        return SE_InvalidPin;
    }
    handle = kit.release();
    return kOk;
}

int Shutdown(Kit*& handle) {
    if (!handle) return kOk;
    if (handle->hdbc != SQL_NULL_HDBC) handle->callouts->Disconnect();
    delete handle;
    handle = nullptr;
    return kOk;
}

int Install(Role role, Callouts& callouts, std::span<const std::uint8_t> pin,
            std::span<const std::uint8_t> seed, std::span<const std::uint8_t> root, Kit*& handle,
            const InstallOptions& options) {
    handle = nullptr;
    if (pin.empty() || seed.size() != kSeedSize || options.iterations == 0) {
        Notice(callouts, SE_InvalidArgument);
        return SE_InvalidArgument;
    }
    CertRow root_row;
    if (!DescribeCertificate(root, root_row) || root_row.subject != root_row.issuer ||
        !SignedBy(root_row.der, root_row.der)) {
        Notice(callouts, SE_InvalidRoot);
        return SE_InvalidRoot;
    }
    auto kit = std::unique_ptr<Kit>(new (std::nothrow) Kit);
    if (!kit) return SE_Database;
    kit->role = role;
    kit->callouts = &callouts;
    if (int r = Connect(*kit)) {
        Notice(callouts, r);
        return r;
    }
    auto fail = [&](int code, const std::string& text) {
        Notice(callouts, code, text);
        callouts.Disconnect();
        return code;
    };
    const std::string long_type = TypeName(kit->hdbc, SQL_LONGVARCHAR);
    for (const DeskTable* table : RoleTables(role)) {
        const std::string create = PrepareStatement(table->create, long_type, role);
        const std::string name = PrepareStatement(table->name, long_type, role);
        if (long_type.empty() && std::string(table->create).find(kBlob) != std::string::npos) {
            callouts.SqlError(SQL_NO_DATA, SQL_NULL_HSTMT);
            return fail(SE_CalloutError, TableText(table->name));
        }
        {
            Statement drop(kit->hdbc);
            if (drop.handle != SQL_NULL_HSTMT)
                SQLExecDirect(drop.handle, Chars("drop table " + name), SQL_NTS);
        }
        bool ok = Run(*kit, create) == kOk;
        for (const char* const* index = table->indexes; ok && *index; ++index)
            ok = Run(*kit, PrepareStatement(*index, long_type, role)) == kOk;
        if (!ok) return fail(SE_CalloutError, TableText(table->name));
    }

    // The master key mixes the caller's seed with the system's random bytes, so that a weak
    // seed does not make a weak key.
    std::uint8_t material[kSeedSize + kKeySize];
    std::memcpy(material, seed.data(), kSeedSize);
    std::uint8_t salt_bytes[kSaltSize];
    if (getrandom(material + kSeedSize, kKeySize, 0) != static_cast<ssize_t>(kKeySize) ||
        RAND_bytes(salt_bytes, sizeof salt_bytes) != 1) {
        OPENSSL_cleanse(material, sizeof material);
        return fail(SE_RandomNumber, {});
    }
    SHA256(material, sizeof material, kit->master_key);
    OPENSSL_cleanse(material, sizeof material);
    const std::string salt0 = Base64(salt_bytes, sizeof salt_bytes);
    const std::string salt1 = std::to_string(options.iterations);
    Secret key;
    std::vector<std::uint8_t> sealed;
    if (!DeriveKey(pin, {salt_bytes, salt_bytes + kSaltSize}, options.iterations, key) ||
        !Seal(key, salt0 + "$" + salt1, kit->master_key, kKeySize, sealed))
        return fail(SE_RandomNumber, {});
    const long now = static_cast<long>(std::time(nullptr));
    if (Run(*kit,
            "insert into Config (creationdate, lastupdatedate, masterkeysalt0, masterkeysalt1, "
            "encrypteddata) values (?, ?, ?, ?, ?)",
            {Number(now), Number(now), Text(salt0), Text(salt1), Bytes(sealed)}) != kOk)
        return fail(SE_Database, {});
    if (StoreCertificate(*kit, root_row, kVerified) != kOk) return fail(SE_Database, {});
    handle = kit.release();
    return kOk;
}

int LoadCertificates(Kit* kit, std::span<const CertificateFile> files) {
    if (!kit) return SE_InvalidArgument;
    for (const CertificateFile& file : files) {
        CertRow row;
        if (!file.bytes || !DescribeCertificate({file.bytes, file.length}, row)) {
            CheckStatuses(*kit);
            Notice(*kit->callouts, SE_CertificateInvalid);
            return SE_CertificateInvalid;
        }
        if (int r = StoreCertificate(*kit, row, kUnverified)) {
            Notice(*kit->callouts, r);
            return r;
        }
    }
    if (int r = CheckStatuses(*kit)) {
        Notice(*kit->callouts, r);
        return r;
    }
    return kOk;
}

namespace {

// One DER element at `at`: its tag number (low or high form), where its contents start and
// their length; false when it runs past `end`.
bool Element(const std::uint8_t*& at, const std::uint8_t* end, unsigned& tag_class,
             unsigned& number, const std::uint8_t*& contents, std::size_t& length) {
    if (end - at < 2) return false;
    tag_class = *at & 0xE0;
    number = *at++ & 0x1F;
    if (number == 0x1F) {
        number = 0;
        for (int i = 0;; ++i) {
            if (at == end || i == 3) return false;
            const std::uint8_t b = *at++;
            number = number * 128 + (b & 0x7F);
            if (!(b & 0x80)) break;
        }
    }
    if (at == end) return false;
    std::size_t size = *at++;
    if (size & 0x80) {
        const std::size_t bytes = size & 0x7F;
        if (bytes == 0 || bytes > 4 || static_cast<std::size_t>(end - at) < bytes) return false;
        size = 0;
        for (std::size_t i = 0; i < bytes; ++i) size = size * 256 + *at++;
    }
    if (static_cast<std::size_t>(end - at) < size) return false;
    contents = at;
    length = size;
    at += size;
    return true;
}

}  // namespace

int DecodeWrapper(std::span<const std::uint8_t> message) {
    const std::uint8_t* at = message.data();
    const std::uint8_t* end = at + message.size();
    unsigned tag_class = 0, number = 0;
    const std::uint8_t* contents = nullptr;
    std::size_t length = 0;
    // SEQUENCE { header SEQUENCE, [0] { [type] ... }, ... }
    if (!Element(at, end, tag_class, number, contents, length) || tag_class != 0x20 || number != 16)
        return -1;
    at = contents;
    end = contents + length;
    if (!Element(at, end, tag_class, number, contents, length) || tag_class != 0x20 || number != 16)
        return -1;
    if (!Element(at, end, tag_class, number, contents, length) || tag_class != 0xA0 || number != 0)
        return -1;
    at = contents;
    end = contents + length;
    if (!Element(at, end, tag_class, number, contents, length) || (tag_class & 0xC0) != 0x80 ||
        number > 32)
        return -1;
    return static_cast<int>(number);
}

namespace {

int Delete(Kit* kit, const char* sql, std::vector<Value> values) {
    if (!kit) return SE_InvalidArgument;
    const int r = Run(*kit, sql, std::move(values));
    if (r != kOk) Notice(*kit->callouts, r);
    return r;
}
}  // namespace

int DeleteCertificate(Kit* kit, const std::string& issuer, const std::string& serial) {
    return Delete(kit, "delete from Cert where issuername = ? and serialnumber = ?",
                  {Text(issuer), Text(serial)});
}

int DeleteCertificateTransfer(Kit* kit, const std::string& lidee) {
    for (const char* sql : {"delete from CertTrans1 where lidee = ?",
                            "delete from CertTrans2 where lidee = ?",
                            "delete from CertKeyList where lidee = ?"})
        if (int r = Delete(kit, sql, {Text(lidee)})) return r;
    return kOk;
}

int DeleteKeySet(Kit* kit, long key_set_id) {
    return Delete(kit, "delete from KeySet where keysetid = ?", {Number(key_set_id)});
}

int DeleteMerchantBrand(Kit* kit, long merchant_id_type, const std::string& merchant_id,
                        long brand_id_type, const std::string& brand_id) {
    return Delete(kit,
                  "delete from MerchBrand where merchantidtype = ?  and merchantid = ?  and "
                  "brandidtype = ?  and brandid = ?",
                  {Number(merchant_id_type), Text(merchant_id), Number(brand_id_type),
                   Text(brand_id)});
}

namespace {

constexpr int kPrintableString = 19, kBmpString = 30;

// A directory string as a column's text: a BMPString's UCS-2 in UTF-8.
std::string ColumnText(const DirectoryText& text) {
    if (text.type != kBmpString) return {text.data.begin(), text.data.end()};
    std::u16string units;
    for (std::size_t i = 0; i + 1 < text.data.size(); i += 2)
        units += static_cast<char16_t>(text.data[i] * 256u + text.data[i + 1]);
    return com::FromUtf16(units);
}

std::string ColumnText(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

int Refuse(Kit& kit, int code) {
    Notice(*kit.callouts, code);
    return code;
}

// A fresh RSA key as PKCS #8 DER; empty when none could be made.
std::vector<std::uint8_t> NewKey() {
    std::vector<std::uint8_t> der;
    EVP_PKEY* key = EVP_RSA_gen(1024);
    PKCS8_PRIV_KEY_INFO* info = key ? EVP_PKEY2PKCS8(key) : nullptr;
    unsigned char* out = nullptr;
    const int size = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &out) : -1;
    if (size > 0) {
        der.assign(out, out + size);
        OPENSSL_clear_free(out, static_cast<std::size_t>(size));
    }
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
    return der;
}

void Append(std::vector<std::uint8_t>& plain, std::span<const std::uint8_t> field) {
    const auto size = static_cast<std::uint32_t>(field.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        plain.push_back(static_cast<std::uint8_t>(size >> shift));
    plain.insert(plain.end(), field.begin(), field.end());
}

// What a key set seals: its keys and, for a card, the card number, expiry and card nonce, each
// as a 4-byte big-endian length and its bytes.
struct KeySetData {
    std::string entity_id;
    DirectoryText brand;
    int is_current = 1;
    bool exchange_key = false;
    std::span<const std::uint8_t> pan, expiry, card_nonce;
};

int AddKeySet(Kit& kit, const KeySetData& data, long& key_set_id) {
    long id = 0;
    while (id == 0) {
        std::uint8_t bytes[4];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return Refuse(kit, SE_RandomNumber);
        id = static_cast<long>(((bytes[0] & 0x7Fu) << 24) | (bytes[1] << 16) | (bytes[2] << 8) |
                               bytes[3]);
    }
    std::vector<std::uint8_t> plain;
    for (int i = 0; i < (data.exchange_key ? 2 : 1); ++i) {
        std::vector<std::uint8_t> key = NewKey();
        if (key.empty()) return Refuse(kit, SE_InternalRoutine);
        Append(plain, key);
        OPENSSL_cleanse(key.data(), key.size());
    }
    Append(plain, data.pan);
    Append(plain, data.expiry);
    Append(plain, data.card_nonce);
    Secret master;
    std::memcpy(master.bytes, kit.master_key, kKeySize);
    std::vector<std::uint8_t> sealed;
    const bool ok =
        Seal(master, "KeySet " + std::to_string(id), plain.data(), plain.size(), sealed);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) return Refuse(kit, SE_InternalRoutine);
    const long now = static_cast<long>(std::time(nullptr));
    if (int r = Run(kit,
                    "insert into KeySet (creationdate, lastupdatedate, keysetid, entityid, "
                    "brandidtype, brandid, iscurrent, encrypteddata) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?)",
                    {Number(now), Number(now), Number(id), Text(data.entity_id),
                     Number(data.brand.type), Text(ColumnText(data.brand)),
                     Number(data.is_current), Bytes(sealed)}))
        return Refuse(kit, r);
    key_set_id = id;
    return kOk;
}

int AddMerchantBrand(Kit& kit, const DirectoryText& brand, const DirectoryText& merchant_id,
                     std::span<const std::uint8_t> acquirer_bin, const std::string* comm_name) {
    const std::string merchant = ColumnText(merchant_id), brand_text = ColumnText(brand);
    long key_set = 0;
    if (comm_name) {
        Statement statement(kit.hdbc);
        std::vector<Value> key = {Text(merchant), Number(brand.type), Text(brand_text)};
        if (!SQL_SUCCEEDED(Execute(kit, statement,
                                   "select keysetid from KeySet where entityid = ? and "
                                   "brandidtype = ? and brandid = ?",
                                   key)))
            return Refuse(kit, SE_MerchantBrand);
        std::vector<std::uint8_t> text;
        if (SQL_SUCCEEDED(SQLFetch(statement.handle)) &&
            ReadColumn(statement.handle, 1, SQL_C_CHAR, text))
            key_set = std::strtol(std::string(text.begin(), text.end()).c_str(), nullptr, 10);
    }
    const long now = static_cast<long>(std::time(nullptr));
    std::vector<Value> values = {Number(now),        Number(now),
                                 Number(merchant_id.type), Text(merchant),
                                 Number(brand.type), Text(brand_text),
                                 Text(ColumnText(acquirer_bin)), Number(key_set)};
    std::string sql =
        "insert into MerchBrand (creationdate, lastupdatedate, merchantidtype, merchantid, "
        "brandidtype, brandid, merchantbin, merchkeysetid";
    if (comm_name) {
        sql += ", acqcommname) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
        values.push_back(Text(*comm_name));
    } else {
        sql += ") values (?, ?, ?, ?, ?, ?, ?, ?)";
    }
    if (Run(kit, sql, std::move(values)) != kOk) return Refuse(kit, SE_MerchantBrand);
    return kOk;
}

// The keyed digest that names a card's key set without its number.
std::string CardEntity(const Kit& kit, std::span<const std::uint8_t> pan) {
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!HMAC(EVP_sha256(), kit.master_key, static_cast<int>(kKeySize), pan.data(), pan.size(),
              digest, &size))
        return {};
    return Base64(digest, size);
}

}  // namespace

int SC_AddKeySet(Kit* kit, const DirectoryText& brand, std::span<const std::uint8_t> pan,
                 std::span<const std::uint8_t> expiry, int is_current,
                 std::span<const std::uint8_t> card_nonce, long& key_set_id) {
    if (!kit) return SE_InvalidArgument;
    if (pan.size() >= 20) return Refuse(*kit, SE_InvalidArgument);
    const std::string entity = CardEntity(*kit, pan);
    if (entity.empty()) return Refuse(*kit, SE_InternalRoutine);
    return AddKeySet(*kit, {entity, brand, is_current, false, pan, expiry, card_nonce}, key_set_id);
}

int SM_AddKeySet(Kit* kit, const DirectoryText& brand, std::span<const std::uint8_t>,
                 const DirectoryText& merchant_id, int is_current, long& key_set_id) {
    if (!kit) return SE_InvalidArgument;
    if (merchant_id.type != kPrintableString && merchant_id.type != kBmpString)
        return Refuse(*kit, SE_InvalidArgument);
    return AddKeySet(*kit, {ColumnText(merchant_id), brand, is_current, true, {}, {}, {}},
                     key_set_id);
}

int SA_AddKeySet(Kit* kit, const DirectoryText& brand, std::span<const std::uint8_t> acquirer_bin,
                 int is_current, long& key_set_id) {
    if (!kit) return SE_InvalidArgument;
    if (acquirer_bin.size() != 6) return Refuse(*kit, SE_InvalidArgument);
    return AddKeySet(*kit, {ColumnText(acquirer_bin), brand, is_current, true, {}, {}, {}},
                     key_set_id);
}

int SM_AddMerchantBrand(Kit* kit, const DirectoryText& brand, const DirectoryText& merchant_id,
                        std::span<const std::uint8_t> acquirer_bin, std::string_view comm_name) {
    if (!kit) return SE_InvalidArgument;
    const std::string comm(comm_name);
    return AddMerchantBrand(*kit, brand, merchant_id, acquirer_bin, &comm);
}

int SA_AddMerchantBrand(Kit* kit, const DirectoryText& brand, const DirectoryText& merchant_id,
                        std::span<const std::uint8_t> acquirer_bin) {
    if (!kit) return SE_InvalidArgument;
    return AddMerchantBrand(*kit, brand, merchant_id, acquirer_bin, nullptr);
}

namespace {

using Der = certmsg::Bytes;

// The keys a key set sealed, in order, and its card data after them.
bool OpenKeySet(const Kit& kit, long id, const std::vector<std::uint8_t>& sealed,
                std::vector<Der>& fields) {
    if (sealed.size() < kNonceSize + kTagSize) return false;
    Secret master;
    std::memcpy(master.bytes, kit.master_key, kKeySize);
    std::vector<std::uint8_t> plain(sealed.size() - kNonceSize - kTagSize);
    if (!internal::Open(master, "KeySet " + std::to_string(id), sealed, plain.data(), plain.size()))
        return false;
    for (std::size_t at = 0; at + 4 <= plain.size();) {
        const std::size_t size = (std::size_t{plain[at]} << 24) | (std::size_t{plain[at + 1]} << 16) |
                                 (std::size_t{plain[at + 2]} << 8) | plain[at + 3];
        at += 4;
        if (size > plain.size() - at) break;
        fields.emplace_back(plain.begin() + static_cast<std::ptrdiff_t>(at),
                            plain.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    return true;
}

void Wipe(std::vector<Der>& fields) {
    for (Der& f : fields)
        if (!f.empty()) OPENSSL_cleanse(f.data(), f.size());
}

// The key set row selected by `where`: its id, entity and keys. False (reported 2455) when
// there is none or it does not open.
bool ReadKeySet(Kit& kit, const std::string& where, std::vector<Value> key, long& id,
                std::string& entity, std::vector<Der>& keys, bool exchange_key) {
    Statement statement(kit.hdbc);
    std::vector<std::uint8_t> text, sealed, entity_bytes;
    if (!SQL_SUCCEEDED(Execute(kit, statement,
                               "select keysetid, entityid, encrypteddata from KeySet where " + where,
                               key)) ||
        !SQL_SUCCEEDED(SQLFetch(statement.handle)) ||
        !ReadColumn(statement.handle, 1, SQL_C_CHAR, text) ||
        !ReadColumn(statement.handle, 2, SQL_C_CHAR, entity_bytes) ||
        !ReadColumn(statement.handle, 3, SQL_C_BINARY, sealed)) {
        Refuse(kit, SE_KeySetNotFound);
        return false;
    }
    id = std::strtol(std::string(text.begin(), text.end()).c_str(), nullptr, 10);
    entity.assign(entity_bytes.begin(), entity_bytes.end());
    std::vector<Der> fields;
    const std::size_t count = exchange_key ? 2 : 1;
    if (!OpenKeySet(kit, id, sealed, fields) || fields.size() < count) {
        Wipe(fields);
        Refuse(kit, SE_KeySetNotFound);
        return false;
    }
    keys.assign(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(count));
    Wipe(fields);
    return true;
}

std::string BrandText(const DirectoryText& brand) { return ColumnText(brand); }

// New identifiers for the next request of the exchange; the CA's stay.
bool FreshIds(certmsg::Ids& ids) {
    ids.rrpid = certmsg::Random(20);
    ids.chall_ee = certmsg::Random(20);
    if (ids.lid_ee.empty()) ids.lid_ee = certmsg::Random(20);
    return ids.rrpid.size() == 20 && ids.chall_ee.size() == 20 && ids.lid_ee.size() == 20;
}

int SendMessage(Kit& kit, int kind, const Der& body, const std::string& target) {
    Der message;
    if (!certmsg::Wrap(kind, body, message)) return Refuse(kit, SE_Asn1Encoding);
    if (kit.callouts->Send(target, message) != 0) return Refuse(kit, SE_SendFailed);
    return kOk;
}

int StartRequest(Kit* kit, Role role, const CertificateParameters& p) {
    if (!kit) return SE_InvalidArgument;
    if (kit->role != role) return Refuse(*kit, SE_InvalidArgument);
    kit->exchange.Clear();
    Exchange& x = kit->exchange;
    std::vector<Der> keys;
    std::string entity;
    long id = 0;
    if (!ReadKeySet(*kit, "keysetid = ?", {Number(p.key_set_id)}, id, entity, keys,
                    role != Role::kCardholder))
        return SE_KeySetNotFound;
    x.key_set_id = id;
    x.signature_key = std::move(keys[0]);
    if (keys.size() > 1) x.exchange_key = std::move(keys[1]);
    Wipe(keys);
    x.brand = BrandText(p.brand);
    x.language = p.language.empty() ? "en " : p.language;
    if (role == Role::kCardholder) {
        // The authority names the card by the key set's keyed digest, never by its number.
        x.id_data = entity;
    } else {
        x.request_type = p.signing && !p.enveloping   ? certmsg::kSignature
                         : p.enveloping && !p.signing ? certmsg::kExchange
                                                      : certmsg::kBoth;
        x.id_data = role == Role::kMerchant ? ColumnText(p.merchant_id) : p.business_id;
        x.bin = p.bin;
    }
    if (!FreshIds(x.ids)) return Refuse(*kit, SE_RandomNumber);
    certmsg::InitRequest request;
    request.ids = x.ids;
    request.entity = role == Role::kAcquirer ? certmsg::kAcquirerEntity : certmsg::kMerchantEntity;
    request.request_type = x.request_type;
    request.id_data = x.id_data;
    request.bin = x.bin;
    request.brand = x.brand;
    request.language = x.language;
    Der body;
    if (!certmsg::Encode(request, role == Role::kCardholder, body))
        return Refuse(*kit, SE_Asn1Encoding);
    x.active = true;
    return SendMessage(*kit, role == Role::kCardholder ? certmsg::kCardCInitReq
                                                       : certmsg::kMeAqCInitReq,
                       body, {});
}

// The self-signed rows that are verified: the roots answers are judged by.
std::vector<Der> Roots(Kit& kit) {
    std::vector<Stored> rows;
    std::vector<Der> roots;
    if (!ReadCertificates(kit, rows)) return roots;
    for (Stored& row : rows)
        if (row.status == kVerified && row.subject == row.issuer) roots.push_back(std::move(row.der));
    return roots;
}

// Stores the certificates an answer carried that are not stored yet (a root never comes from
// the wire) and judges them.
int StoreCarried(Kit& kit, const std::vector<Der>& certificates) {
    std::vector<Stored> rows;
    if (!ReadCertificates(kit, rows)) return SE_Database;
    for (const Der& der : certificates) {
        CertRow row;
        if (!DescribeCertificate(der, row)) return SE_CertificateInvalid;
        if (row.subject == row.issuer) continue;
        bool known = false;
        for (const Stored& s : rows) known = known || s.thumbprint == row.thumbprint;
        if (known) continue;
        if (int r = StoreCertificate(kit, row, kUnverified)) return r;
    }
    return CheckStatuses(kit);
}

Der PublicKeyOfCertificate(const Der& der) {
    const unsigned char* p = der.data();
    X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    Der out;
    unsigned char* key = nullptr;
    const int size = certificate ? i2d_PUBKEY(X509_get0_pubkey(certificate), &key) : -1;
    if (size > 0) out.assign(key, key + size);
    OPENSSL_free(key);
    X509_free(certificate);
    return out;
}

std::uint32_t Seconds(const ASN1_TIME* time) {
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return 0;
    const std::time_t t = timegm(&tm);
    return t > 0 ? static_cast<std::uint32_t>(t) : 0;
}

std::vector<std::uint8_t> NameEntry(X509_NAME* name, int nid) {
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    const ASN1_STRING* value = at < 0 ? nullptr : X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    if (!value) return {};
    return {ASN1_STRING_get0_data(value), ASN1_STRING_get0_data(value) + ASN1_STRING_length(value)};
}

// What a certificate tells the program of itself.
CertificateInfo InfoOf(const Der& der, const std::string& brand) {
    CertificateInfo info;
    const unsigned char* p = der.data();
    X509* certificate = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!certificate) return info;
    info.present = true;
    info.public_start = info.private_start = Seconds(X509_get0_notBefore(certificate));
    info.public_end = info.private_end = Seconds(X509_get0_notAfter(certificate));
    X509_NAME* subject = X509_get_subject_name(certificate);
    info.country = NameEntry(subject, NID_countryName);
    info.organization = {kPrintableString, NameEntry(subject, NID_organizationName)};
    info.brand = {kPrintableString, {brand.begin(), brand.end()}};
    X509_free(certificate);
    return info;
}

bool SameIds(const certmsg::Ids& got, const certmsg::Ids& sent) {
    return got.rrpid == sent.rrpid && got.lid_ee == sent.lid_ee && got.chall_ee == sent.chall_ee;
}

// The registration form as the program's callout edits it.
std::vector<RegistrationField> ToForm(const std::vector<certmsg::Field>& fields) {
    std::vector<RegistrationField> form;
    for (const certmsg::Field& f : fields) form.push_back({f.name, kPrintableString, f.value});
    return form;
}

int SendCertReq(Kit& kit, int form_id, const std::vector<RegistrationField>& form,
                const std::string& target) {
    Exchange& x = kit.exchange;
    certmsg::CertRequest request;
    const certmsg::Bytes lid_ca = x.ids.lid_ca, chall_ca = x.ids.chall_ca;
    if (!FreshIds(x.ids)) return Refuse(kit, SE_RandomNumber);
    request.ids = x.ids;
    request.request_type = x.request_type;
    request.id_data = x.id_data;
    request.brand = x.brand;
    request.form_id = form_id;
    for (const RegistrationField& f : form) request.form.push_back({f.name, f.value});
    request.public_s = certmsg::PublicKeyOf(x.signature_key);
    if (!x.exchange_key.empty() && x.request_type != certmsg::kSignature)
        request.public_e = certmsg::PublicKeyOf(x.exchange_key);
    Der body;
    if (request.public_s.empty() || !certmsg::Encode(request, x.signature_key, body))
        return Refuse(kit, SE_Asn1Encoding);
    return SendMessage(kit, certmsg::kCertReq, body, target);
}

// Checks an answer of `kind`: its signature against the roots, then its content.
int Judge(Kit& kit, int kind, const Der& body, Der& content, std::vector<Der>& carried) {
    const int r = certmsg::Verify(kind, body, Roots(kit), content, carried);
    return r == kOk ? kOk : Refuse(kit, r);
}

int OnInitRes(Kit& kit, const Der& body, const std::string& target) {
    Exchange& x = kit.exchange;
    Der content;
    std::vector<Der> carried;
    if (int r = Judge(kit, certmsg::kCardCInitRes, body, content, carried)) return r;
    certmsg::InitAnswer answer;
    if (!certmsg::Decode(content, answer)) return Refuse(kit, SE_Asn1Decoding);
    if (!SameIds(answer.ids, x.ids)) return Refuse(kit, SE_InconsistentMessage);
    if (int r = StoreCarried(kit, carried)) return Refuse(kit, r);
    const CertificateInfo info = carried.empty() ? CertificateInfo{} : InfoOf(carried[0], x.brand);
    MessageEvent event;
    event.kind = MessageEvent::kCardCInitRes;
    event.info = &info;
    if (kit.callouts->Message(event) != 0) return Refuse(kit, SE_CalloutError);
    x.ids.lid_ca = answer.ids.lid_ca;
    if (!FreshIds(x.ids)) return Refuse(kit, SE_RandomNumber);
    certmsg::RegFormRequest request{x.ids, x.request_type, x.language};
    Der next;
    if (!certmsg::Encode(request, next)) return Refuse(kit, SE_Asn1Encoding);
    return SendMessage(kit, certmsg::kRegFormReq, next, target);
}

int OnFormRes(Kit& kit, int kind, const Der& body, const std::string& target) {
    Exchange& x = kit.exchange;
    Der content;
    std::vector<Der> carried;
    if (int r = Judge(kit, kind, body, content, carried)) return r;
    certmsg::FormAnswer answer;
    if (!certmsg::Decode(content, answer, kind == certmsg::kMeAqCInitRes))
        return Refuse(kit, SE_Asn1Decoding);
    if (!SameIds(answer.ids, x.ids)) return Refuse(kit, SE_InconsistentMessage);
    if (int r = StoreCarried(kit, carried)) return Refuse(kit, r);
    x.ids.lid_ca = answer.ids.lid_ca;
    x.ids.chall_ca = answer.ids.chall_ca;
    const CertificateInfo info = carried.empty() ? CertificateInfo{} : InfoOf(carried[0], x.brand);
    std::vector<RegistrationField> form = ToForm(answer.fields);
    MessageEvent event;
    if (kind == certmsg::kRegFormRes) {
        // First the authority's certificate, then the form.
        event.kind = MessageEvent::kCardRegFormRes;
        event.info = &info;
        if (kit.callouts->Message(event) != 0) return Refuse(kit, SE_CalloutError);
        event.info = nullptr;
    } else {
        event.kind = kit.role == Role::kMerchant ? MessageEvent::kMerchantCInitRes
                                                 : MessageEvent::kAcquirerCInitRes;
        event.info = &info;
    }
    event.form = &form;
    if (kit.callouts->Message(event) != 0) return Refuse(kit, SE_CalloutError);
    return SendCertReq(kit, answer.form_id, form, target);
}

int OnCertRes(Kit& kit, const Der& body) {
    Exchange& x = kit.exchange;
    Der content;
    std::vector<Der> carried;
    if (int r = Judge(kit, certmsg::kCertRes, body, content, carried)) return r;
    certmsg::CertAnswer answer;
    if (!certmsg::Decode(content, answer)) return Refuse(kit, SE_Asn1Decoding);
    if (!SameIds(answer.ids, x.ids)) return Refuse(kit, SE_InconsistentMessage);
    if (answer.status != 0) return Refuse(kit, SE_CertificateInvalid);
    if (int r = StoreCarried(kit, carried)) return Refuse(kit, r);
    // The key set names the certificate of its key-exchange key (a card's: its signature key).
    const Der wanted = certmsg::PublicKeyOf(
        x.exchange_key.empty() || x.request_type == certmsg::kSignature ? x.signature_key
                                                                        : x.exchange_key);
    const Der signing = certmsg::PublicKeyOf(x.signature_key);
    const Der* issued = nullptr;
    for (const Der& der : carried) {
        const Der key = PublicKeyOfCertificate(der);
        if (key == signing && !issued) issued = &der;
        CertRow row;
        if (key != wanted || !DescribeCertificate(der, row)) continue;
        issued = &der;
        if (int r = Run(kit,
                        "update KeySet set envissuername = ?, envserialnumber = ?, "
                        "lastupdatedate = ? where keysetid = ?",
                        {Text(row.issuer), Text(row.serial),
                         Number(static_cast<long>(std::time(nullptr))), Number(x.key_set_id)}))
            return Refuse(kit, r);
    }
    if (!issued) return Refuse(kit, SE_CertificateMissing);
    const CertificateInfo info = InfoOf(*issued, x.brand);
    const DirectoryText message{kPrintableString, {answer.ca_message.begin(), answer.ca_message.end()}};
    MessageEvent event;
    event.ca_message = &message;
    if (kit.role == Role::kCardholder) {
        event.kind = MessageEvent::kCardCertRes;
    } else if (kit.role == Role::kMerchant) {
        event.kind = MessageEvent::kMerchantCertRes;
        event.info = &info;
    }
    if (kit.role != Role::kAcquirer && kit.callouts->Message(event) != 0)
        return Refuse(kit, SE_CalloutError);
    x.Clear();
    return kOk;
}

int OnPCertRes(Kit& kit, const Der& body) {
    Exchange& x = kit.exchange;
    Der content;
    std::vector<Der> carried;
    if (int r = Judge(kit, certmsg::kPCertRes, body, content, carried)) return r;
    certmsg::GatewayAnswer answer;
    if (!certmsg::Decode(content, answer)) return Refuse(kit, SE_Asn1Decoding);
    if (!SameIds(answer.ids, x.ids)) return Refuse(kit, SE_InconsistentMessage);
    if (answer.code != 0) return Refuse(kit, SE_CertificateInvalid);
    if (int r = StoreCarried(kit, carried)) return Refuse(kit, r);
    x.Clear();
    return kOk;
}

// The acquirer's answer to a merchant's PCertReq: the request judged against the roots, the
// answer signed with the acquirer's certified key and carrying its certificates.
int OnPCertReq(Kit& kit, const Der& body, const std::string& target) {
    Der content;
    std::vector<Der> carried;
    if (int r = Judge(kit, certmsg::kPCertReq, body, content, carried)) return r;
    certmsg::GatewayRequest request;
    if (!certmsg::Decode(content, request)) return Refuse(kit, SE_Asn1Decoding);
    std::vector<Der> keys;
    std::string entity;
    long id = 0;
    if (!ReadKeySet(kit, "envissuername is not null", {}, id, entity, keys, false))
        return SE_KeySetNotFound;
    const Der key = certmsg::PublicKeyOf(keys[0]);
    std::vector<Stored> rows;
    if (!ReadCertificates(kit, rows)) {
        Wipe(keys);
        return Refuse(kit, SE_Database);
    }
    const Stored* own = nullptr;
    for (const Stored& row : rows)
        if (row.status == kVerified && PublicKeyOfCertificate(row.der) == key) own = &row;
    if (!own) {
        Wipe(keys);
        return Refuse(kit, SE_CertificateMissing);
    }
    std::vector<std::span<const std::uint8_t>> certificates{own->der};
    for (const Stored& row : rows)
        if (&row != own && row.status == kVerified && row.subject != row.issuer)
            certificates.emplace_back(row.der);
    const certmsg::GatewayAnswer answer{request.ids, 0};
    Der answer_der, signed_body;
    const bool made = certmsg::Encode(answer, answer_der) &&
                      certmsg::Sign(certmsg::kPCertRes, keys[0], certificates, answer_der,
                                    signed_body);
    Wipe(keys);
    if (!made) return Refuse(kit, SE_Asn1Encoding);
    return SendMessage(kit, certmsg::kPCertRes, signed_body, target);
}

}  // namespace

int SC_StartCertRequest(Kit* kit, const CertificateParameters& parameters) {
    return StartRequest(kit, Role::kCardholder, parameters);
}

int SM_StartCertRequest(Kit* kit, const CertificateParameters& parameters) {
    return StartRequest(kit, Role::kMerchant, parameters);
}

int SA_StartCertRequest(Kit* kit, const CertificateParameters& parameters) {
    return StartRequest(kit, Role::kAcquirer, parameters);
}

int SM_RequestGatewayCertificate(Kit* kit, const DirectoryText& merchant_id, int,
                                 const DirectoryText& brand, const std::string& acquirer_address) {
    if (!kit) return SE_InvalidArgument;
    if (kit->role != Role::kMerchant) return Refuse(*kit, SE_InvalidArgument);
    kit->exchange.Clear();
    Exchange& x = kit->exchange;
    const std::string merchant = ColumnText(merchant_id);
    std::vector<Der> keys;
    std::string entity;
    long id = 0;
    if (!ReadKeySet(*kit, "entityid = ? and brandidtype = ? and brandid = ?",
                    {Text(merchant), Number(brand.type), Text(ColumnText(brand))}, id, entity,
                    keys, false))
        return SE_KeySetNotFound;
    x.key_set_id = id;
    x.signature_key = std::move(keys[0]);
    Wipe(keys);
    x.brand = BrandText(brand);
    // The merchant signs with the certificate of its signature key; the CAs between it and the
    // root travel along.
    const Der key = certmsg::PublicKeyOf(x.signature_key);
    std::vector<Stored> rows;
    if (!ReadCertificates(*kit, rows)) return Refuse(*kit, SE_Database);
    const Stored* own = nullptr;
    for (const Stored& row : rows)
        if (row.status == kVerified && PublicKeyOfCertificate(row.der) == key) own = &row;
    if (!own) return Refuse(*kit, SE_CertificateMissing);
    std::vector<std::span<const std::uint8_t>> certificates{own->der};
    for (const Stored& row : rows)
        if (&row != own && row.status == kVerified && row.subject != row.issuer)
            certificates.emplace_back(row.der);
    if (!FreshIds(x.ids)) return Refuse(*kit, SE_RandomNumber);
    certmsg::GatewayRequest request{x.ids, merchant, x.brand};
    Der content, body;
    if (!certmsg::Encode(request, content) ||
        !certmsg::Sign(certmsg::kPCertReq, x.signature_key, certificates, content, body))
        return Refuse(*kit, SE_Asn1Encoding);
    x.active = true;
    return SendMessage(*kit, certmsg::kPCertReq, body, acquirer_address);
}

int ProcessMessage(Kit* kit, std::span<const std::uint8_t> message, const std::string& reply_target) {
    if (!kit) return SE_InvalidArgument;
    const int type = DecodeWrapper(message);
    if (type < 0) return Refuse(*kit, SE_IncompleteWrapper);
    const int kind = type + 1;
    const bool card = kit->role == Role::kCardholder;
    const bool merchant = kit->role == Role::kMerchant;
    // The answers the role's exchange under way takes; any other message is not handled here.
    const bool taken = kit->exchange.active &&
                       ((card && (kind == certmsg::kCardCInitRes || kind == certmsg::kRegFormRes)) ||
                        (!card && kind == certmsg::kMeAqCInitRes) || kind == certmsg::kCertRes ||
                        (merchant && kind == certmsg::kPCertRes));
    // An acquirer answers a merchant's gateway certificate request whenever one comes.
    const bool request = kit->role == Role::kAcquirer && kind == certmsg::kPCertReq;
    if (!taken && !request) return Refuse(*kit, SE_Unimplemented);
    int unwrapped = 0;
    Der body;
    if (!certmsg::Unwrap(message, unwrapped, body) || unwrapped != kind) {
        if (taken) kit->exchange.Clear();
        return Refuse(*kit, SE_IncompleteWrapper);
    }
    if (request) return OnPCertReq(*kit, body, reply_target);
    int r = kOk;
    if (kind == certmsg::kCardCInitRes) {
        r = OnInitRes(*kit, body, reply_target);
    } else if (kind == certmsg::kRegFormRes || kind == certmsg::kMeAqCInitRes) {
        r = OnFormRes(*kit, kind, body, reply_target);
    } else if (kind == certmsg::kCertRes) {
        r = OnCertRes(*kit, body);
    } else {
        r = OnPCertRes(*kit, body);
    }
    // A failed step ends the exchange; its keys go with it.
    if (r != kOk) kit->exchange.Clear();
    return r;
}

}  // namespace setkit::desk
