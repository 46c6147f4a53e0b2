#include "shared/export_dialog.h"

#include <algorithm>
#include <cstring>

#include "win32/message_box.h"

namespace orlen {

namespace {

constexpr std::size_t kEntryHead = 5;  // id, two bytes, length

std::uint16_t Word(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

int CountedItemList::Count() const { return size_ >= 2 ? Word(bytes_) : 0; }

bool CountedItemList::Nth(int n, std::size_t& offset, std::size_t& size) const {
    if (n < 0 || n >= Count()) return false;
    std::size_t at = 2;
    for (int i = 0;; ++i) {
        if (at + kEntryHead > size_) return false;
        std::size_t entry = kEntryHead + bytes_[at + 4];
        entry += entry & 1;
        if (at + entry > size_) return false;
        if (i == n) {
            offset = at;
            size = entry;
            return true;
        }
        at += entry;
    }
}

std::uint16_t CountedItemList::Id(int n) const {
    std::size_t offset = 0, size = 0;
    return Nth(n, offset, size) ? Word(bytes_ + offset) : 0;
}

std::string CountedItemList::Text(int n) const {
    std::size_t offset = 0, size = 0;
    if (!Nth(n, offset, size)) return {};
    return std::string(reinterpret_cast<const char*>(bytes_ + offset + kEntryHead), bytes_[offset + 4]);
}

CExportBatchDlg::CExportBatchDlg(std::vector<std::uint8_t> fullList,
                                 const std::vector<std::uint8_t>& savedOutput, std::uint8_t separator,
                                 std::uint8_t quote)
    : full_(std::move(fullList)), output_(std::max<std::size_t>(full_.size(), 2), 0) {
    if (!savedOutput.empty())
        std::memcpy(output_.data(), savedOutput.data(), std::min(savedOutput.size(), output_.size()));
    // A saved list that does not fit whole keeps only the entries that do.
    int whole = 0;
    std::size_t offset = 0, size = 0;
    while (whole < Output().Count() && Output().Nth(whole, offset, size)) ++whole;
    SetCount(whole);
    if (separator != 0) separatorText.assign(1, char(separator));
    if (quote != 0) quoteText.assign(1, char(quote));
}

void CExportBatchDlg::SetCount(int count) {
    output_[0] = std::uint8_t(count & 0xFF);
    output_[1] = std::uint8_t(count >> 8);
}

std::size_t CExportBatchDlg::UsedBytes() const {
    const int count = Output().Count();
    if (count == 0) return 2;
    std::size_t offset = 0, size = 0;
    Output().Nth(count - 1, offset, size);
    return offset + size;
}

void CExportBatchDlg::OnInitDialog() {
    outputOrder.Bind(Output());
    itemList.Bind(Full());
}

bool CExportBatchDlg::Move(int row) {
    std::size_t offset = 0, size = 0;
    if (!Full().Nth(row, offset, size)) return false;
    const std::uint16_t id = Full().Id(row);
    if (id != 0)
        for (int n = 0; n < Output().Count(); ++n)
            if (Output().Id(n) == id) return false;
    const std::size_t used = UsedBytes();
    // Repeated id-0 entries can outgrow the buffer: a move that would pass it adds nothing.
    if (used + size > output_.size()) return false;
    std::memcpy(output_.data() + used, full_.data() + offset, size);
    SetCount(Output().Count() + 1);
    outputOrder.rows.push_back(Full().Text(row));
    return true;
}

void CExportBatchDlg::MoveAll() {
    for (int n = 0; n < Full().Count(); ++n) Move(n);
}

void CExportBatchDlg::Remove(int row) {
    std::size_t offset = 0, size = 0;
    if (!Output().Nth(row, offset, size)) return;
    const std::size_t used = UsedBytes();
    std::memmove(output_.data() + offset, output_.data() + offset + size, used - offset - size);
    std::memset(output_.data() + used - size, 0, size);
    SetCount(Output().Count() - 1);
    outputOrder.rows.erase(outputOrder.rows.begin() + row);
    if (outputOrder.selected >= int(outputOrder.rows.size())) outputOrder.selected = -1;
}

void CExportBatchDlg::ClearAll() {
    SetCount(0);
    outputOrder.rows.clear();
    outputOrder.selected = -1;
}

bool CExportBatchDlg::OnExport(std::uint8_t& separator, std::uint8_t& quote) {
    if (separatorText.size() > 1 || quoteText.size() > 1) {
        win32::message_box(win32::WindowHandle{}, "Please enter no more than 1 characters.", "",
                           win32::kMbOk);
        return false;
    }
    separator = separatorText.empty() ? 0 : std::uint8_t(separatorText[0]);
    quote = quoteText.empty() ? 0 : std::uint8_t(quoteText[0]);
    return true;
}

}  // namespace orlen
