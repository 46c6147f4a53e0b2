#pragma once
// The customer file "customer.txt": one customer a line, 14 quoted fields, the account number
// scrambled. The customer dialog keeps its rows; the transaction form reads the same file.
#include <array>
#include <string>
#include <vector>

namespace station {

inline constexpr int kCustomerFields = 14;
using CustomerRow = std::array<std::string, kCustomerFields>;

// The column headers, in field order.
const std::array<const char*, kCustomerFields>& CustomerHeaders();

// Field n of a file line.
std::string GetCustomerField(const std::string& line, int n);
// A row in the file's layout (without its line end); scrambled: the account as stored.
std::string CustomerLine(const CustomerRow& row, bool scrambled);
// The row a line holds (the account read back when the line is stored).
CustomerRow CustomerFields(const std::string& line, bool scrambled);

std::string ScrambleCustomerAccount(const std::string& account);
std::string UnscrambleCustomerAccount(const std::string& stored);

class CustomerList {
  public:
    // Reads the file, creating it (owner-only) when it is missing.
    void Load(const std::string& path);
    // Writes every row; false after a message when the file could not be replaced (the old
    // file then stays as it was).
    bool Save(const std::string& path) const;

    // Both ID and name are required (else the message, false); each value is cut as the file
    // would cut it.
    bool Add(const CustomerRow& entry);
    // The row as the entry fields get it; nothing for a row that does not exist.
    bool Copy(int row, CustomerRow& entry) const;
    void Delete(int row);
    // Asks first; true when the rows went.
    bool DeleteAll();
    // Asks whether to save (Yes saves); false on Cancel or a failed save: the dialog stays open.
    bool Close(const std::string& path) const;

    std::vector<CustomerRow> rows;
};

}  // namespace station
