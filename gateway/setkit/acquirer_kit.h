#pragma once
// The acquirer side of our SET kit: start-up with the acquirer's PIN, checked against the Config
// row, and shutdown; and the installation of the acquirer's tables. The kit reaches the
// database only through the connection handle in the fifth word of the database record it is
// given. Its database module reports every ODBC failure through the service's call-backs.
#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "setkit/gateway_role.h"
#include "setkit/setkit.h"

namespace setkit {

// The kit's database record: nine words, all zero but the fifth, the connection handle.
struct SA_DbRecord {
    void* words[9] = {};
    SQLHDBC Connection() const { return static_cast<SQLHDBC>(words[4]); }
    void SetConnection(SQLHDBC connection) { words[4] = connection; }
};

// The application context of every call: the database record, then three zero words.
struct SA_AppContext {
    SA_DbRecord* database = nullptr;
    void* reserved[3] = {};
};

// The PIN as the kit takes it: the caller's text and its length in bytes.
struct SA_Pin {
    const char* text = nullptr;
    std::size_t length = 0;
};

struct AcquirerKit;
using SA_Handle = AcquirerKit*;

// What the service gives the kit's database module: `report` (2500 for no data, 2501 for an
// error, after logging the driver's reasons) and `check_no_data` (0 with the flag set for no
// data, else what `report` returns). Without them the module returns the same codes silently.
struct SA_DatabaseCallbacks {
    int (*report)(const SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement) = nullptr;
    int (*check_no_data)(const SA_DbRecord* record, SQLRETURN code, SQLHSTMT statement,
                         bool& no_data) = nullptr;
};
// Process-wide; set once before the first start-up.
void SA_SetDatabaseCallbacks(const SA_DatabaseCallbacks& callbacks);

// Reads the Config row ("select * from Config") and opens its sealed master key with a key
// derived from the PIN; when the row holds the gateway's keys, its certificates are read from
// the Cert table too. 0 with `handle` set; SE_Interface without a connection or PIN,
// SE_Install with no Config row, SE_Config for a row the kit did not write, SE_Startup for a
// wrong PIN, or what the database call-back returned. The caller wipes its PIN.
int SA_Startup(const SA_AppContext* context, const SA_Pin* pin, SA_Handle* handle);
// Ends the kit and clears `handle`: 0, or SE_Interface for none.
int SA_Shutdown(const SA_AppContext* context, SA_Handle* handle);

// The acquirer's tables, each creation text with the 13-character long-text placeholder
// "**BlobValue**" in place of a type.
struct AcquirerTable {
    const char* name;
    const char* create;
};
std::span<const AcquirerTable> AcquirerTables();
// The creation text with every placeholder overwritten by `long_text_type`, blank-padded or
// cut to 13 characters.
std::string AcquirerCreateStatement(const AcquirerTable& table, const std::string& long_text_type);
// The first type name the driver reports for long variable-length character data.
std::string LongTextType(SQLHDBC connection);

// What the started kit answers as, null when it was installed without the gateway's keys.
const GatewayIdentity* SA_Identity(SA_Handle handle);

// Makes the acquirer's tables anew (a table of the same name is dropped first, with its rows)
// and the Config row sealed under the PIN; with `identity`, the gateway's two keys are sealed
// in the Config row beside the master key and its certificates go to the Cert table. 0,
// SE_Interface for an empty PIN, SE_LoadCertificate for bytes that are no certificate,
// SE_DatabaseError (the driver's reasons in `error`).
int InstallAcquirer(SQLHDBC connection, std::span<const std::uint8_t> pin,
                    const InstallOptions& options = {}, std::string* error = nullptr,
                    const GatewayIdentity* identity = nullptr);

// What the gateway remembers, in the acquirer's tables: each authorization it issued is a row
// of AcqAuthTrans (its RRPID; the transaction's identifiers, the approval code and the language
// in `transids`; the amount authorized), each batch a row of AcqBacthAdmin (the merchant id,
// the merchant's batch number, the gateway's number in `Acqerentityid`, "open" or "closed").
// Database failures go to the service's report.
class AcquirerBook : public GatewayBook {
  public:
    explicit AcquirerBook(const SA_AppContext& context) : context_(context) {}
    BookResult RememberAuthorization(const IssuedAuthorization& authorization) override;
    BookResult FindAuthorization(const SetId& auth_rrpid,
                                 IssuedAuthorization& authorization) override;
    BookResult OpenBatch(const BatchKey& batch, std::int32_t number) override;
    BookResult FindBatch(const BatchKey& batch, std::int32_t& number) override;
    BookResult CloseBatch(const BatchKey& batch) override;
    BookResult NextBatchNumber(std::int32_t& number) override;

  private:
    const SA_AppContext& context_;
    std::int32_t last_number_ = 0;
};

// Keeps a capture the gateway answered: its RRPID and "CapRes" as its state in AcqCapTrans.
int SA_RecordCapture(const SA_AppContext& context, const SetId& cap_rrpid);

}  // namespace setkit
