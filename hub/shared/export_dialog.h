#pragma once
// The Export Batch dialog of both programs without a toolkit, over counted item lists: a 16-bit
// count, then entries of a 16-bit id, two further bytes, a length byte and the text, each padded
// to an even length. The dialog picks which entries, in which order, make up an export line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orlen {

// A counted item list read from bytes that may be short or damaged: entries past the end of the
// bytes are missing.
class CountedItemList {
  public:
    CountedItemList(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    int Count() const;
    // Entry n's offset and padded size; false when it is missing.
    bool Nth(int n, std::size_t& offset, std::size_t& size) const;
    std::uint16_t Id(int n) const;
    std::string Text(int n) const;

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

// The owner-drawn list box over a counted item list: row n shows entry n's text.
struct CItemListBox {
    std::vector<std::string> rows;
    int selected = -1;
    void Bind(const CountedItemList& list) {
        rows.clear();
        for (int n = 0; n < list.Count(); ++n) rows.push_back(list.Text(n));
        selected = -1;
    }
};

class CExportBatchDlg {
  public:
    static constexpr int kIdd = 140;
    // The full list is the plug-in's; the output list starts as the saved one (or empty) in a
    // buffer as large as the full list.
    CExportBatchDlg(std::vector<std::uint8_t> fullList, const std::vector<std::uint8_t>& savedOutput,
                    std::uint8_t separator, std::uint8_t quote);

    void OnInitDialog();
    // False when nothing was added: no such entry, its id already there, or no room left.
    bool Move(int row);
    void MoveAll();
    void Remove(int row);
    void ClearAll();
    // The whole output buffer, as 'Eitl' 2 stores it.
    const std::vector<std::uint8_t>& OutputBuffer() const { return output_; }
    // Export: false (reported) when an edit holds more than one character.
    bool OnExport(std::uint8_t& separator, std::uint8_t& quote);
    // Remember This List: the whole output buffer to the program's setup file.
    void OnRemember() {
        if (remember) remember(output_);
    }
    std::function<void(const std::vector<std::uint8_t>&)> remember;

    CItemListBox itemList, outputOrder;
    std::string separatorText, quoteText;

  private:
    CountedItemList Full() const { return {full_.data(), full_.size()}; }
    CountedItemList Output() const { return {output_.data(), output_.size()}; }
    std::size_t UsedBytes() const;
    void SetCount(int count);

    std::vector<std::uint8_t> full_;
    std::vector<std::uint8_t> output_;
};

}  // namespace orlen
