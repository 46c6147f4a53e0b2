#pragma once
// The setup program's set file in memory: the records of the definition files with their current
// values, the processor and modem lists, and the rules for reading and writing the set file. The
// program knows no record or field by itself; records and fields are addressed by number.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqsetup {

// Entry rules of a field, by its type.
inline constexpr int kTypePaddedDigits = 9;  // digits, "0" padded on the left to the maximum

// Field flags.
inline constexpr int kFlagReadOnly = 1;
inline constexpr int kFlagHidden = 2;  // not shown in the editor, not counted by its positions

struct FieldDefinition {
    std::string code;  // three characters
    std::string label;
    std::string defaultValue;
    std::string value;  // records only: starts as a copy of the default
    int type = 1;
    int minLength = 0;  // its magnitude is the minimum
    int maxLength = 0;
    int flags = 0;
    std::string help;

    int MinimumSize() const { return minLength < 0 ? -minLength : minLength; }
};

struct RecordDefinition {
    std::string name;
    std::vector<FieldDefinition> fields;
};

struct ProcessorEntry {
    std::string name;
    char code = 0;
    bool credit = false, debit = false, check = false;
};

// Where a card's merchant number sits among its processor's merchant fields (-1 none), and the
// merchant number last entered for it.
struct MerchantNumberEntry {
    int position = -1;
    std::string text;
};

// Records by number: 0 the credit cards of the editor (record 3's fields), 1 processors
// (scrambled on disk), 2 merchant, 3-7 VISA, MasterCard, NOVUS, American Express, DBO, 8 debit,
// 9 check guarantee, 10 modem and printers, 11 and 17 further settings, 12-16 private label
// cards, 18 and 19 the processor page's working records (never written).
inline constexpr int kRecordCount = 22;
inline constexpr int kSetFileRecords = 17;
inline constexpr int kMerchantFieldsRecord = 18, kPhoneFieldsRecord = 19;

// Processor kinds of the lists.
enum class Kind { kCredit = 0, kDebit = 1, kCheck = 2 };

class SetupData {
  public:
    SetupData() = default;

    // Set while the processor page builds the working records of the DBO settlement processor.
    bool dboSplit = false;
    std::vector<std::string> checkNames, checkCodes, debitNames, debitCodes, creditNames,
        creditCodes, modemNames, modemInits;
    // 1 when the wizard was started by the program start-up, 0 from the editor.
    int startupMarker = 0;
    // Indexed by card record number (3 to 16).
    std::array<MerchantNumberEntry, kSetFileRecords> merchantNumbers{};
    std::array<RecordDefinition, kRecordCount> records{};
    bool modified = false;
    bool definitionsLoaded = false;
    std::vector<ProcessorEntry> processors;
    std::vector<FieldDefinition> definitions;
    // Where the definition files, the phone and the modem lists are read (ends in "/").
    std::string dataDirectory = "./";

    // Sets field n of the record, counting every field (countAll) or only those not hidden.
    // 1 when the value changed (the data is then modified), 0 when not or no such field.
    int SetFieldText(int record, int n, const std::string& text, bool countAll);
    // The number as "%i"; record 2 field 12 stores "Y" for non-zero and "N" for zero.
    int SetFieldNumber(int record, int n, int number, bool countAll);
    int SetFieldFlag(int record, int n, bool on, bool countAll);

    // Field n counting every field; nullopt when the record has no such field.
    std::optional<std::string> GetFieldText(int record, int n) const;
    // "Y" 1, "N" 0, else the decimal value.
    std::optional<int> GetFieldNumber(int record, int n) const;
    // True only for a value beginning with "Y".
    std::optional<bool> GetFieldFlag(int record, int n) const;

    // The field itself (counting every field), null when absent.
    FieldDefinition* Field(int record, int n);
    const FieldDefinition* Field(int record, int n) const;
    // Field n counting only fields not hidden.
    FieldDefinition* VisibleField(int record, int n);

    // Takes the set file's text (CR LF or LF lines); the modified flag is cleared.
    void ReadSetFile(std::string_view text);
    // The set file's text, CR LF lines, record 1 scrambled afresh. With a report printer, record
    // 10 field 4 takes it first. The modified flag is cleared.
    std::string WriteSetFile(const std::string* reportPrinter = nullptr);

    // Frees records first..19; from record 0 also the definitions and the processor list.
    void FreeRecords(int first);
};

// The quoted values of a line: each text between a pair of double quotes, in order. A last
// value whose closing quote is missing runs to the end of the line.
std::vector<std::string> SplitQuotedLine(std::string_view line);

// The text split into lines: "\n" ends a line and a "\r" before it is dropped.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace zqsetup
