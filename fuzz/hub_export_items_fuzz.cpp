// Counted item lists (the plug-in's full list and a saved output list) through the export
// dialog's Move, Remove and Clear All. Input: a byte n, n operation bytes, a byte s, then the
// full list's bytes up to s and the saved list after. The output buffer never grows and its
// count always matches the rows the dialog shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shared/export_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t ops = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* op = data + 1;
    const std::uint8_t* rest = op + ops;
    std::size_t left = size - 1 - ops;
    if (left == 0) return 0;
    const std::size_t split = std::min<std::size_t>(rest[0], left - 1);
    std::vector<std::uint8_t> full(rest + 1, rest + 1 + split);
    std::vector<std::uint8_t> saved(rest + 1 + split, rest + left);
    orlen::CExportBatchDlg dialog(full, saved, ',', '"');
    dialog.OnInitDialog();
    const std::size_t capacity = dialog.OutputBuffer().size();
    for (std::size_t i = 0; i < ops; ++i) {
        const int row = op[i] & 0x3F;
        switch (op[i] >> 6) {
            case 0: dialog.Move(row); break;
            case 1: dialog.Remove(row); break;
            case 2: dialog.MoveAll(); break;
            default: dialog.ClearAll(); break;
        }
        const auto& out = dialog.OutputBuffer();
        const orlen::CountedItemList list(out.data(), out.size());
        if (out.size() != capacity || list.Count() != int(dialog.outputOrder.rows.size())) std::abort();
        for (int n = 0; n < list.Count(); ++n)
            if (list.Text(n) != dialog.outputOrder.rows[std::size_t(n)]) std::abort();
    }
    return 0;
}
