#pragma once
// Record lines of the engine's data files and answers (quoted fields joined by '","'), the
// record structures the lists and dialogs pass among themselves, and their small helpers.
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace station {

class CTransactionDef;

// Where the current list's data files are and how they are named.
struct CDataFileSet {
    std::string m_strDataDir;  // ends in a separator
    std::string m_strSecondDir;
    std::string m_strBatchLetters;  // one letter per credit data file
    int m_nListKind = -1;           // 0 credit, 1 debit, 2 check guarantee
    int m_nCheckOut = 3;
    int m_bOffLineMode = 3;
    int m_bTrainingMode = 3;  // nonzero: the training data files
    int m_bMultiUser = 3;
    char m_cIndustryKey = '-', m_cCreditKey = '-', m_cDebitKey = '-', m_cCheckKey = '-';
    int m_nConfigFlag = 3;
    char m_cReserved = '-';
    // The data directory's drive letter as the engine reported it (a multi-user client station
    // sees the master's files under a drive of its own); 0 when not known.
    char m_cEngineDrive = 0;
};

// One transaction as shown, re-entered and printed.
struct CTransRecord {
    int m_nKind = -1;
    int m_nCount = 0;
    void* m_pData = nullptr;
    std::string m_strHeader[5];
    std::string m_strField[17];
    int m_nValue1 = 0, m_nValue2 = 0;
    // The header strings stay.
    void Clear();
};

// One row being built by a transaction list.
struct CListRowData {
    // 0 status text, 3 transaction name, 4 card type name; 1 and 2 for the lookup and review.
    std::string m_str[5];
    std::map<std::string, std::string> m_mapCells;  // column label -> cell text
    // The transaction list's cells, one per column label in its order (empty: no value); the
    // list fills these in place of the map, which costs a tree per record.
    std::vector<std::string> m_arrCells;
    std::string m_strExtra;
    void Clear();
};

// The transaction picked in a list.
struct CListTransaction {
    std::string m_strText;
    int m_nValue = 0;
    std::string m_strColumn0, m_strColumn1;  // status, transaction name
    CTransactionDef* m_pTransaction = nullptr;
    std::string m_strColumn2;  // card type name
    std::string m_strOther;
    std::map<std::string, std::string> m_mapCells;
    std::string m_strMore[6];
    std::vector<std::string> m_arrLines;
    void Clear();
};

inline constexpr std::string_view kFieldSeparator = "\",\"";

// Without one leading and one trailing double quote; with trim, blanks off both ends too.
std::string StripQuotes(std::string_view text, bool trim);
// The same without a copy.
std::string_view StripQuotesView(std::string_view text, bool trim);
// Field n (from 0) without its quotes; empty when n < 0 or the line has fewer fields.
std::string GetQuotedField(std::string_view line, int n);
// The fields of a line, as GetQuotedField gives them, viewing into the line; at most
// maxFields of them (the last one then runs to the next separator as well).
void SplitQuotedFields(std::string_view line, std::vector<std::string_view>& fields,
                       std::size_t maxFields = static_cast<std::size_t>(-1));
// The line with field n's text replaced; empty when n < 0 or the line has fewer fields.
std::string ReplaceQuotedField(std::string_view line, int n, std::string_view value);
// Approval code (six characters from position 1) and reference of an answer text.
void SplitApprovalText(std::string_view answer, std::string& approval, std::string& reference);
// The card type code of an account number ("v", "V", "m", "M", "Aa", "Dd" or empty) and its
// name (text of the resource library) in name.
std::string GetCardType(const std::string& account, std::string& name);
// The same with the name's string id (0: no name).
std::string_view CardTypeCode(std::string_view account, unsigned& nameId);

// Reads one whole line, whatever its length, ending in LF or CR LF; false at the end. consumed
// (when given) receives the bytes the line took in the file.
bool ReadRecordLine(std::istream& in, std::string& line, std::size_t* consumed = nullptr);

// A text file read line by line through a large buffer: whole lines, whatever their length,
// ending in LF or CR LF.
class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { Close(); }
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // False at the end; consumed (when given) receives the bytes the line took in the file.
    bool ReadLine(std::string& line, std::size_t* consumed = nullptr);

  private:
    bool Fill();
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
};

// Lets the user interface run for that many milliseconds; 0 returns at once. The program
// installs a waiter that runs its event loop until the time-out (the default waits on the clock).
void PumpMessagesFor(int milliseconds);
void SetMessageWaiter(std::function<void(int milliseconds)> waiter);

}  // namespace station
