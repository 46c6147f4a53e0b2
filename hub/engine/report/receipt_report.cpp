#include <cstring>
#include <memory>
#include <string>

#include "base/platform.h"
#include "host.h"
#include "line/connection.h"
#include "report/print_report.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr int kReceiptBody = 1400, kAmountLine = 1410, kReceiptEnd = 1420;
constexpr int kSerialTop = 1200, kSerialHead = 1202, kSerialAmount = 1210, kSerialEnd = 1220;
constexpr int kLabels = 204, kSubtotalLabel = 11, kTaxLabel = 12, kTipLabel = 13, kTotalLabel = 14;
constexpr std::size_t kBodyWidth = 40;
constexpr std::size_t kFirstHeader = 34, kSecondHeader = 76, kClosingText = 286, kPrinterPort = 10,
                      kPrinterLineKind = 24;
constexpr int kMostLines = 64;

std::string Text(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string Label(int n) {
    Byte text[256];
    LoadIndexedString(text, kLabels, n);
    return Text(text);
}

std::string Centred(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text;
    return std::string((width - text.size()) / 2, ' ') + text;
}

}  // namespace

CReceiptReport::CReceiptReport(CWorkStation* station, CBatch* batch, CTransaction* transaction)
    : CPrintReport(station) {
    batch_ = batch;
    transaction_ = transaction;
}

bool CReceiptReport::PrintHeader(int, int section, ReportRect& rect, int lineHeight, int) {
    const Byte* printer = station_ != nullptr ? station_->printerRecord : nullptr;
    if (printer == nullptr || (section != 1 && section != 2)) return false;
    DrawLine(Text(printer + (section == 1 ? kFirstHeader : kSecondHeader)), rect, lineHeight,
             kAlignCentre);
    return section == 1;
}

void CReceiptReport::AmountLines(int sequence, std::string* lines, int& n, int most) {
    const CTransaction& t = *transaction_;
    auto add = [&](double amount, const std::string& label) {
        if (amount == 0 || n >= most) return;
        SetLineValues(1, amount, label);
        n += BuildSequence(sequence, lines + n, most - n);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = i * txn::kLineStride;
        const Byte* description = t.record + txn::kLineDescription + at;
        const std::size_t length =
            t.TextLength(txn::kLineDescription + at, txn::kLineDescriptionSlot);
        add(t.Amount(txn::kLineAmount + at),
            std::string(reinterpret_cast<const char*>(description + 1), length));
    }
    add(t.Amount(txn::kSubtotal), Label(kSubtotalLabel));
    add(t.Amount(txn::kTax), Label(kTaxLabel));
    add(t.Amount(txn::kTip), Label(kTipLabel));
    add(t.Amount(txn::kTotal), Label(kTotalLabel));
}

bool CReceiptReport::PrintItem(int, int, ReportRect& rect, int lineHeight, int) {
    if (transaction_ == nullptr || station_ == nullptr) return false;
    LockHold hold(station_->lock);
    std::string lines[kMostLines];
    int n = BuildSequence(kReceiptBody, lines, kMostLines);
    AmountLines(kAmountLine, lines, n, kMostLines);
    const Byte* printer = station_->printerRecord;
    if (n < kMostLines) lines[n++].clear();
    if (printer != nullptr && n < kMostLines) lines[n++] = Text(printer + kClosingText);
    n += BuildSequence(kReceiptEnd, lines + n, kMostLines - n);
    for (int i = 0; i < n; ++i) {
        if (lines[i].empty()) {
            rect.top = std::int16_t(rect.top + lineHeight);
            continue;
        }
        lines[i].resize(kBodyWidth > lines[i].size() ? kBodyWidth : lines[i].size(), ' ');
        DrawLine(lines[i], rect, lineHeight, kAlignCentre);
    }
    return false;
}

bool CReceiptReport::PrintPageFooter(int, ReportRect&, int) { return false; }

bool CReceiptReport::PrintToSerialPrinter() {
    if (transaction_ == nullptr || station_ == nullptr) return false;
    const Byte* printer = station_->printerRecord;
    if (printer == nullptr) return false;
    std::unique_ptr<CConnection> port(GetHost().MakeLine());
    if (port == nullptr) return false;
    SerialConfig& config = port->LineConfig();
    config.flag = 0;
    config.port = Word(printer, kPrinterPort);
    config.baudIndex = 5;
    const bool sevenEven = Word(printer, kPrinterLineKind) > 4;
    config.dataBits = sevenEven ? 0x0400 : 0x0C00;
    config.stopBits = 0x4000;
    config.parity = sevenEven ? 0x3000 : 0;
    port->ReserveBuffers(256, 256);
    if (!port->Open()) return false;
    port->WaitTicks(300, {});

    std::string lines[kMostLines];
    int n = BuildSequence(kSerialTop, lines, kMostLines);
    auto add = [&](const std::string& line) {
        if (n < kMostLines) lines[n++] = line;
    };
    add("");
    add(Centred(Text(printer + kFirstHeader), kBodyWidth));
    add(Centred(Text(printer + kSecondHeader), kBodyWidth));
    add("");
    n += BuildSequence(kSerialHead, lines + n, kMostLines - n);
    AmountLines(kSerialAmount, lines, n, kMostLines);
    add("");
    add("");
    add(Text(printer + kClosingText));
    add("");
    n += BuildSequence(kSerialEnd, lines + n, kMostLines - n);

    // The printer takes a CR as a line feed and a carriage return; a lone LF is no line end.
    bool stopped = false;
    for (int i = 0; i < n && !stopped; ++i) {
        const std::string text = lines[i] + "\r";
        for (const char c : text) {
            if (IsEscapeKeyDown()) {
                stopped = true;
                break;
            }
            if (c == '\n') continue;
            if (c == '\r') {
                port->WriteByte('\n');
                port->WriteByte('\r');
            } else {
                port->WriteByte(static_cast<std::uint8_t>(c));
            }
            port->WaitSendDone();
        }
    }
    port->Close();
    return !stopped;
}

}  // namespace orlen
