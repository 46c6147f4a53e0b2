#include "dispatch/data_file_runs.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "entry/card_type_files.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

bool ModeIn(const char* letters) {
    const std::int32_t m = G().CurrentProcessorCode;
    return m > 0 && m < 256 && Str(letters).find(static_cast<char>(m)) != Str::npos;
}

Str& Field(std::int32_t index) { return G().FieldValueArray[static_cast<std::size_t>(index)]; }

bool FieldIndexOk(std::int32_t index) { return index >= 0 && index <= 20; }

// "R" in the first place of the record's flag text.
void MarkRevised() {
    Str& flag = G().ExtensionValue4;
    flag = "R" + StrMidFrom(flag, 2);
}

// The field check puts a stored expiry in its own form (MMYY turned into YYMM, three digits
// padded): where the run changed nothing else, the field goes back to the file as it was read,
// stored card data being copied byte for byte.
bool OnlyCheckedForm(std::int32_t index) {
    const EngineGlobals& g = G();
    if (index != g.ExpiryFieldIndex || !FieldIndexOk(index)) return false;
    const Str& read = RunState().fileFields[static_cast<std::size_t>(index)];
    const Str& now = g.FieldValueArray[static_cast<std::size_t>(index)];
    return now != read && now == ExpiryCheckedForm(read);
}

void Context(const Str& name, std::int32_t mode) {
    Str key = name;
    TransactionSaveQueue(key, mode);
}

void CloseNumber(std::int32_t& number) {
    if (number != 0) FileClose(number);
    number = 0;
}

}  // namespace

DataFileRunState& RunState() {
    EngineGlobals& g = G();
    if (!g.DataFileRunModule) g.DataFileRunModule = std::make_shared<DataFileRunState>();
    return *g.DataFileRunModule;
}

void SetRunFlags(DataFileRunState& r) {
    const EngineGlobals& g = G();
    const bool unattended = g.ExchangeKind == 9;
    r.autoRun = ModeIn("A") ? -1 : 0;
    r.listRun = ModeIn("BCEFHILMORTVXYc") ? -1 : 0;
    const bool fileRun = r.autoRun != 0 || r.listRun != 0;
    r.rereadRun = ModeIn("RH") ? -1 : 0;
    r.appendRun = ModeIn("EFIMV") ? -1 : 0;
    r.copyRun = (!ModeIn("OXYTC") || (!unattended && g.ReceiptTextOption == 0)) && r.rereadRun == 0
                    ? -1
                    : 0;
    r.answerFileRun = (fileRun && r.appendRun == 0) || ModeIn("R") ? -1 : 0;
    r.mergeRun = ModeIn("MF") ? -1 : 0;
}

bool OpenRunPass(std::int32_t runPass, std::int32_t& dataFileNumber) {
    EngineGlobals& g = G();
    DataFileRunState& r = RunState();
    for (Str& field : g.FieldValueArray) field.clear();
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    g.ExtensionValue4.clear();
    std::int32_t position = runPass;
    CardTypeDataFileName(position, r.passFlag);
    r.passDataFile = g.CardTypeFileName;
    r.passOpened = 0;
    r.copyComplete = 0;
    CloseNumber(dataFileNumber);
    if (r.passDataFile == " ") return false;
    if (r.mergeRun != 0) {
        Str name = r.passDataFile;
        std::int32_t mode = kOpenAppend, number = 0, status = 0;
        FileOpen(name, mode, number, status);
        if (status == 0) {
            if (FileLof(number) > 0 && g.CurrentProcessorCode == 'F') {
                std::int32_t quote = -1;
                FilePrintLine(number, g.TodayText + " " + RtTimeText(), quote);
            }
            FileClose(number);
        }
    }
    {
        Str name = r.passDataFile;
        std::int32_t mode = kOpenRead, status = 0;
        FileOpen(name, mode, dataFileNumber, status);
        CloseNumber(r.copyFileNumber);
        if (status != 0) {
            dataFileNumber = 0;
            return false;
        }
    }
    r.dataPath = NumberedFilePath(dataFileNumber);
    if (FileEof(dataFileNumber) != 0 && r.mergeRun == 0) {
        CloseNumber(dataFileNumber);
        return false;
    }
    if (r.rereadRun == 0 && r.copyRun != 0) {
        Str name = StrFromIntPlain(kMsgCopyFile);
        ExpandMessageText(name, 0, kDirData);
        std::int32_t mode = kOpenWrite, status = 0;
        FileOpen(name, mode, r.copyFileNumber, status);
        // Without a copy nothing can take the data file's place; the run goes on reading.
        if (status != 0) r.copyFileNumber = 0;
        r.copyPath = NumberedFilePath(r.copyFileNumber);
    }
    if ((g.CurrentProcessorCode == 'F' && r.mergeRun != 0) || r.appendRun == 0) {
        Str header;
        std::int32_t mode = 1;
        FileReadItem(dataFileNumber, header, mode);
        if (r.copyFileNumber != 0) {
            std::int32_t quote = 0;
            FilePrintLine(r.copyFileNumber, header, quote);
        }
        if (r.mergeRun == 0 && FileEof(dataFileNumber) != 0) {
            CloseNumber(dataFileNumber);
            CloseNumber(r.copyFileNumber);
            return false;
        }
    }
    r.passOpened = -1;
    r.takenCount = 0;
    return true;
}

void CopyRemainingLines(std::int32_t& dataFileNumber, bool heldToScratch) {
    DataFileRunState& r = RunState();
    if (dataFileNumber == 0 || r.copyFileNumber == 0) return;
    std::int32_t scratch = 0;
    if (heldToScratch) {
        Str name = MsgText(kMsgScratchFile);
        std::int32_t mode = kOpenWrite, status = 0;
        FileOpen(name, mode, scratch, status);
        if (status != 0) scratch = 0;
    }
    const std::int32_t linesPerRecord = r.answerFileRun != 0 ? 2 : 1;
    std::int32_t lineOfRecord = 0;
    Str line;
    while (FileEof(dataFileNumber) == 0) {
        std::int32_t mode = 1, quote = 0;
        FileReadItem(dataFileNumber, line, mode);
        // The reader gives an empty line at the end of the data; real lines are never empty.
        if (line.empty() && FileEof(dataFileNumber) != 0) break;
        // Held "P" records right after the current one go to the new scratch file too; they
        // stay in the copy, so that the new data file still holds them.
        if (scratch != 0 && lineOfRecord == 0 && line.rfind("\"P", 0) != 0) CloseNumber(scratch);
        if (scratch != 0) FilePrintLine(scratch, line, quote);
        FilePrintLine(r.copyFileNumber, line, quote);
        lineOfRecord = (lineOfRecord + 1) % linesPerRecord;
    }
    CloseNumber(scratch);
}

bool CloseRunFiles(std::int32_t& dataFileNumber, bool replace) {
    DataFileRunState& r = RunState();
    const bool due = replace && r.copyRun != 0 && r.rereadRun == 0 && r.copyFileNumber != 0 &&
                     r.copyComplete != 0;
    CloseNumber(dataFileNumber);
    bool ok = true;
    if (due) {
        ok = FileSyncClose(r.copyFileNumber) && G().NoWriteMode == 0 &&
             FileReplace(r.copyPath, r.dataPath);
        if (!ok) ShowStatus("UPDATE FAILED:" + r.passDataFile);
    }
    CloseNumber(r.copyFileNumber);
    r.copyComplete = 0;
    return ok;
}

void CopyHeldRecords(std::int32_t extraLine) {
    DataFileRunState& r = RunState();
    if (r.copyFileNumber == 0) return;
    Str name = MsgText(kMsgScratchFile);
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return;
    // The first record (one line, two with the second line) went on as the gathered transaction.
    const std::int32_t linesPerRecord = extraLine != 0 ? 2 : 1;
    Str line;
    for (std::int32_t i = 0; i < linesPerRecord && FileEof(number) == 0; ++i) {
        std::int32_t whole = 1;
        FileReadItem(number, line, whole);
    }
    while (FileEof(number) == 0) {
        std::int32_t whole = 1, quote = 0;
        FileReadItem(number, line, whole);
        if (line.empty() && FileEof(number) != 0) break;
        FilePrintLine(r.copyFileNumber, line, quote);
    }
    FileClose(number);
}

void RewriteFileRecord(std::int32_t& writeFlag, std::int32_t& fileNumber, std::int32_t& extraLine,
                       std::int32_t& keepStored, std::int32_t& approved, std::int32_t& amountFlag,
                       std::int32_t& result, std::int32_t& deleted, std::int32_t& second) {
    EngineGlobals& g = G();
    DataFileRunState& r = RunState();
    const std::int32_t savedNumber = fileNumber, savedExtra = extraLine;
    const Str savedFirst = StrLeft(g.ExtensionValue4, 1);
    const std::int32_t amount = g.AmountFieldIndex;
    const bool hasAmount = FieldIndexOk(amount);
    const std::int32_t mode = g.CurrentProcessorCode;
    if (ModeIn("TXYCO") && hasAmount) amountFlag = -1;
    const Str batchContext = "1" + g.BatchNumberText;

    if (approved != 0 && result == 0 && hasAmount &&
        (deleted != 0 || second != 0 || amountFlag != 0 ||
         (g.ReceiptTextOption != 0 && ModeIn("CYcXT")))) {
        std::int32_t compare = amount;
        if (mode == 'O') {
            result = -1;
            compare = 0;
        }
        const std::int32_t alternate = g.ThirdAmountFieldIndex;
        if (FieldIndexOk(alternate) && mode == 'T') {
            compare = alternate;
            if (!Field(alternate).empty() && g.WorkString == "CA") result = -1;
        }
        const Str asRead = r.fileFields[static_cast<std::size_t>(compare)];
        const bool changed = AmountToCents(Field(compare)) != AmountToCents(asRead) ||
                             amountFlag != 0 || ModeIn("cXYC");
        if (changed) {
            if (mode == 'c') {
                g.WorkString = "GO";
            } else if (keepStored == 0) {
                if (mode == 'T' && g.WorkString == "CA") g.WorkString = "CT";
                if (mode == 'C') {
                    g.WorkString = "CO";
                    if (deleted == 0) result = 0;
                }
            }
        }
        Context(batchContext, kSaveSnapshot);
        if (mode != 'c') {
            if (mode == 'X') {
                MarkRevised();
                const std::int32_t date = CodeListIndex("cMACMAcmACMf");
                if (FieldIndexOk(date)) Field(date) = r.fileFields[static_cast<std::size_t>(date)];
            }
            if (mode == 'X' || mode == 'Y') {
                MarkRevised();
                const std::int32_t extra = CodeListIndex("CME");
                if (FieldIndexOk(extra)) {
                    const Str sum =
                        StrSumInt(AmountToCents(Field(extra)),
                                  AmountToCents(r.fileFields[static_cast<std::size_t>(extra)]));
                    Field(extra) = AmountDisplay(sum);
                }
                const std::int32_t marks = CodeListIndex("Cme");
                if (FieldIndexOk(marks)) {
                    const Str read = r.fileFields[static_cast<std::size_t>(marks)];
                    Str joined = read;
                    for (char c : Field(marks))
                        if (read.find(c) == Str::npos) joined += c;
                    Field(marks) = joined;
                }
            } else if (keepStored != 0) {
                MarkRevised();
            }
            const Str flag = g.ExtensionValue4;
            Context("UPDATE", kSaveSnapshot);
            Context(batchContext, kRestoreAndFree);
            g.ExtensionValue4 = flag;
        }
    } else if (extraLine != 0) {
        const std::int32_t count = g.FormFieldTotal;
        if (count >= 0 && count <= 26) {
            Str mask = Field(count);
            if (mask.find_first_not_of(' ') != Str::npos) {
                if (StrLen(mask) < count)
                    mask += Str(static_cast<std::size_t>(count) - mask.size(), '0');
                // The fields are compared as they stand before the new mask is stored.
                for (std::int32_t p = 1; p <= 20 && p <= StrLen(mask); ++p)
                    if (Field(p) != r.fileFields[static_cast<std::size_t>(p)] &&
                        !OnlyCheckedForm(p))
                        mask[static_cast<std::size_t>(p - 1)] = '1';
                Field(count) = mask;
            }
        }
    }
    if (keepStored != 0) {
        Context(batchContext, kSaveSnapshot);
        for (std::size_t i = 0; i < r.fileFields.size(); ++i)
            g.FieldValueArray[i] = r.fileFields[i];
    }
    if (writeFlag != 0) {
        // The transaction goes on with the checked form; the file gets the stored one.
        const std::int32_t expiry = g.ExpiryFieldIndex;
        Str checked;
        const bool asRead = OnlyCheckedForm(expiry);
        if (asRead) {
            checked = Field(expiry);
            Field(expiry) = r.fileFields[static_cast<std::size_t>(expiry)];
        }
        std::int32_t scramble = 0;
        WriteRecord(fileNumber, extraLine, scramble);
        if (asRead) Field(expiry) = checked;
    }
    if (keepStored != 0) {
        Context(batchContext, kRestoreAndFree);
        g.ExtensionValue4 = StrMidFrom(g.ExtensionValue4, 2) + savedFirst;
        if (mode == 'T' && g.WorkString == "CA") {
            g.WorkString = "CT";
        } else if (mode == 'C') {
            g.WorkString = "CO";
            if (hasAmount)
                g.ExtensionValue4 +=
                    "~" + AmountToCents(r.fileFields[static_cast<std::size_t>(amount)]);
        } else if (mode == 'X') {
            g.WorkString = "CI";
        } else if (mode == 'Y') {
            g.WorkString = "CG";
        } else if (mode == 'O') {
            g.WorkString = "CX";
        }
    }
    fileNumber = savedNumber;
    extraLine = savedExtra;
}

}  // namespace zov
