#pragma once
// A batch exported to a text file: the layout of the export (the plug-ins' full item list
// 'Eitl' 1, the output list of setup record 'Eitl' 2 and the field separator and quote
// character of the last export of the run, at first the global options'), the file
// and one line per transaction with the text of each item of the layout. The line writer reads
// transactions and their items, so it sits above the transaction and packet layers.
#include <cstdint>
#include <vector>

#include "base/types.h"

namespace orlen {

class CBatch;
class CTransaction;
class CWorkStation;

struct ExportLayout {
    std::vector<Byte> fullList;  // counted item lists, private copies
    std::vector<Byte> items;     // what a line holds
    Byte separator = ',';
    Byte quote = '"';
    int file = -1;
    std::int32_t count = 0;
};

void InitExportLayout(ExportLayout& layout);
// Asks the host for the file ("Save batch as:"), then makes it anew; false when no name was
// chosen or it cannot be made.
bool OpenExportFile(ExportLayout& layout, const Byte* proposedName);
// One line for the transaction; 1 to stop (the user closed the progress window, or the write
// failed), else 0.
int WriteExportRecord(CTransaction* transaction, ExportLayout& layout);
// Closes the file and drops the layout.
void FreeExportLayout(ExportLayout& layout);
// Every transaction of the station's current batch as a line of a file the user names; false
// when nothing was written.
bool ExportBatchToText(CWorkStation* station);

}  // namespace orlen
