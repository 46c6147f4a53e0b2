#pragma once
// Import of delimited text lines as off-line transactions, and export of the stored transactions
// of one payment kind to a text file or a new database table; both in a field layout the clerk
// builds from the screen templates. Toolkit-free; its window shows these members.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace station {

class CZOVgui32View;
class CPageSet;
class CFieldDef;
class CTransactionDef;

class CImportExportDlg {
  public:
    CImportExportDlg(bool exportMode, CZOVgui32View* view);
    ~CImportExportDlg();

    // The lists: available entries ("label" or "label <transaction>") and the layout.
    std::vector<std::string> m_arrAvailable, m_arrSelected;
    std::string m_strSeparator = ",", m_strSurround = "\"";
    bool m_bColumnTitles = false;
    bool m_bDatabase = true;  // export format: a database table, else text
    int m_nPaymentKind = 0;
    std::string m_strTarget;  // the file the import appends to
    std::string m_strReport;  // the import's error report
    std::string m_strModeCaption, m_strTitle;

    // Dialog start: paths, lists, and for the export the kinds with data and the no-data timer.
    void OnInitDialog();
    void FillFieldLists(int paymentKind);
    void AddField(int available);
    void AddAllFields();
    void RemoveField(int selected);
    void RemoveAllFields();
    void MoveField(int selected, int by);
    bool SaveLayout(const std::string& path) const;
    bool LoadLayout(const std::string& path);
    // A payment-kind button of the export.
    void OnPaymentKind(int kind);
    // The timer, driven by the platform clock: fires once 500 ms after it was started.
    void OnTimerCheck();

    // OK with the chosen file: runs and reports; true when the dialog closes.
    bool OnOK(const std::string& chosenFile);
    int ImportTransactions(const std::string& source);
    int ExportTransactions(const std::string& target);
    bool HasExportData(int kind);
    const std::vector<std::string>& ExportFiles() const { return m_arrExportFiles; }

  private:
    struct Item {
        CFieldDef* field;
        std::string note;
    };
    void SetupPaths();
    bool AskEngine(const std::string& request);
    void BuildExportFileList(int kind);
    void WarnIfNoExportData(int kind);
    std::vector<const Item*> SelectedItems() const;
    std::string EntryText(const Item& item) const;
    bool ConvertImportLine(const std::string& line, const std::vector<std::string>& pieces,
                           std::string& record, bool& stop);
    void LogImportError(const std::string& line, unsigned messageId, const std::string& text,
                        int errorFd);

    bool m_bExport;
    CZOVgui32View* m_pView;
    CPageSet* m_pPageSet = nullptr;
    std::vector<Item> m_arrItems;
    std::unique_ptr<CFieldDef> m_pTypeItem, m_pHostItem;
    std::string m_strSourceBase, m_strDataDir, m_strBatchLetters, m_strLastAnswer;
    std::vector<std::string> m_arrExportFiles;
    bool m_bHasData[3] = {false, false, false};
    bool m_bOffLine = false, m_bError = false;
    int m_nTimerKind = -1;
    std::int64_t m_nTimerStart = 0;
};

}  // namespace station
