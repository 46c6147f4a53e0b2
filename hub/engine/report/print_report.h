#pragma once
// The printed documents whose content the engine lays out: the receipt, the batch report and the
// batch-list report. The host's report printer asks a report for its layout and then, page by
// page, for its header, item and footer sections, giving a drawing rectangle and a line height;
// the report draws through the host's DrawTextBox. Lines come from the plug-ins' 'PacK'
// templates built on the station's items, so that each network words its own reports.
#include <cstdint>
#include <string>

#include "base/queue.h"
#include "base/types.h"
#include "packet/call_values.h"

namespace orlen {

class CBatch;
class CConnection;
class CTransaction;
class CWorkStation;

// A drawing rectangle: left, top, right, bottom.
struct ReportRect {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
};

enum : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

class CPrintReport : public CListItem {
  public:
    explicit CPrintReport(CWorkStation* station);
    ~CPrintReport() override;

    // Four layout numbers and a zero word by report kind (1 receipt, 2 batch, 3 batch list).
    virtual void GetLayout(int kind, std::int16_t* layout);
    // Each section operation draws its lines from the rectangle's top, moving it down, and
    // answers whether more lines follow.
    virtual bool PrintHeader(int part, int section, ReportRect& rect, int lineHeight, int extra);
    virtual bool PrintItem(int part, int section, ReportRect& rect, int lineHeight, int extra);
    // Centred: entry 3 of string list 203 followed by the page number.
    virtual bool PrintPageFooter(int page, ReportRect& rect, int lineHeight);
    virtual bool FirstExtraSection(int part, int section, ReportRect& rect, int lineHeight);
    virtual bool SecondExtraSection(int part, int section, ReportRect& rect, int lineHeight);
    virtual bool ThirdExtraSection(int part, int section, ReportRect& rect, int lineHeight);

    Byte printing = 1;
    Byte detail = 0;
    std::int16_t pageCount = 0;
    std::int16_t columnTitles = 0;

  protected:
    // One line drawn at the rectangle's top, which then moves down a line.
    void DrawLine(const std::string& text, ReportRect& rect, int lineHeight, int alignment);
    // The lines of templates first, first + 1, ... up to a missing or empty one, each drawn under
    // the other; the lines drawn. With `width` each line is padded to that many columns.
    int PrintSequence(int first, ReportRect& rect, int lineHeight, int alignment,
                      std::size_t width = 0);
    // The lines of a sequence as texts.
    int BuildSequence(int first, std::string* lines, int most);
    // The report's count and amount (items 0x0507, 0x0508) and label (string register 1) for
    // the next lines built.
    void SetLineValues(std::int32_t count, double amount, const std::string& label);
    // Merchant header sections 1 to 7 of part 1; false after the last.
    bool PrintMerchantHeader(int section, ReportRect& rect, int lineHeight);

    CWorkStation* station_;
    CTransaction* transaction_ = nullptr;
    CBatch* batch_ = nullptr;
    // The line area the station's call values point at while lines are built.
    CallValues line_{};
    ScriptRegisters registers_{};
    double totals_[3] = {};
};

// A transaction's receipt.
class CReceiptReport : public CPrintReport {
  public:
    CReceiptReport(CWorkStation* station, CBatch* batch, CTransaction* transaction);

    bool PrintHeader(int part, int section, ReportRect& rect, int lineHeight, int extra) override;
    bool PrintItem(int part, int section, ReportRect& rect, int lineHeight, int extra) override;
    bool PrintPageFooter(int page, ReportRect& rect, int lineHeight) override;
    // The whole receipt on the printer settings' serial receipt printer; false when no line
    // could be opened or Escape stopped it.
    bool PrintToSerialPrinter();

  private:
    // The body's lines: the item lines, subtotal, tax, tip or cash back and total through the
    // amount sequence.
    void AmountLines(int sequence, std::string* lines, int& n, int most);
};

// One batch with its transactions and, with detail printing, its totals by card type.
class CBatchReport : public CPrintReport {
  public:
    CBatchReport(CWorkStation* station, CBatch* batch, bool detailed);

    bool PrintHeader(int part, int section, ReportRect& rect, int lineHeight, int extra) override;
    bool PrintItem(int part, int section, ReportRect& rect, int lineHeight, int extra) override;
    bool FirstExtraSection(int part, int section, ReportRect& rect, int lineHeight) override;
    bool SecondExtraSection(int part, int section, ReportRect& rect, int lineHeight) override;
    bool ThirdExtraSection(int part, int section, ReportRect& rect, int lineHeight) override;

    // What the item line of a transaction says after its amounts.
    static std::string ResultText(const CTransaction& transaction);
    // The 70-column detail line of a card type (index 0 "ATM/Debit" to 8 "Other"): its name,
    // its count and amount from column 13, what the agency settled of it right-aligned in 11
    // columns from column 28 and the difference from its submitted net from column 40; empty
    // when the batch holds none of it.
    static std::string CardTypeLine(const CBatch& batch, int cardType);

    std::int16_t layout[5] = {};
};

// One line per batch of the batch list window.
class CBatchListReport : public CPrintReport {
  public:
    explicit CBatchListReport(CWorkStation* station);

    bool PrintHeader(int part, int section, ReportRect& rect, int lineHeight, int extra) override;
    bool PrintItem(int part, int section, ReportRect& rect, int lineHeight, int extra) override;

    // The 80-column line of a batch.
    static std::string BatchLine(const CBatch& batch);
};

}  // namespace orlen
