#include "hostmsg/table_lookup.h"

#include <array>
#include <cstddef>
#include <utility>

#include "hostmsg/transaction_snapshots.h"
#include "record/file_date_fields.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kReadTableRecord = 0, kReadLookupRecord = 4;
constexpr std::int32_t kCodeLength = 3, kCodeStep = 4;

// The table file of a code (kind -1: neither table file exists).
Str TableFilePath(const Str& code, std::int32_t& kind) {
    Str name = code;
    FindTableFile(name, kind);
    return name;
}

// Reading a table file goes through the record: the record the clerk is working on is kept
// aside meanwhile.
struct RecordKeeper {
    Str code;
    std::array<Str, 27> fields;
    RecordKeeper() : code(G().WorkString), fields(G().FieldValueArray) {}
    ~RecordKeeper() {
        G().WorkString = std::move(code);
        G().FieldValueArray = std::move(fields);
    }
    RecordKeeper(const RecordKeeper&) = delete;
    RecordKeeper& operator=(const RecordKeeper&) = delete;
};

// Next record of the table file into the record; false at its end.
bool NextTableRecord(Str& fileName, std::int32_t mode) {
    std::int32_t status = 0;
    ReadScrambledRecord(fileName, mode, status);
    return status == 0 && !G().WorkString.empty();
}

void EndTableReading() {
    Str none;
    std::int32_t mode = kReadTableRecord, status = 0;
    ReadScrambledRecord(none, mode, status);
}

void BuildCache(std::int32_t& endPosition) {
    auto& g = G();
    g.TableLookupCache.clear();
    g.TableCodeList = MsgText(kTableCodeListMessage);
    for (std::int32_t p = 1; p <= StrLen(g.TableCodeList); p += kCodeStep) {
        const Str code = StrMid(g.TableCodeList, p, kCodeLength);
        endPosition = -1;
        std::int32_t kind = 0;
        Str fileName = TableFilePath(code, kind);
        if (kind >= 0) {
            while (endPosition < kCachedEntriesPerTable - 1 &&
                   NextTableRecord(fileName, kReadTableRecord)) {
                g.TableLookupCache += "~" + code + g.WorkString + "|" + g.FieldValueArray[0];
                ++endPosition;
            }
        }
        if (endPosition == -1) StrMidAssignText(g.TableCodeList, p, kCodeLength, "   ");
    }
    g.TableLookupCache += "~";
    EndTableReading();
}

}  // namespace

void TableLookupField(std::int32_t& row, std::int32_t& codePosition, Str& key,
                      std::int32_t& endPosition, std::int32_t& valuePosition,
                      std::int32_t& notFound) {
    auto& g = G();
    if (row == kBuildTableCache) {
        BuildCache(endPosition);
        return;
    }

    codePosition = 0;
    notFound = 0;
    const std::int32_t field = g.CurrentField;
    if (field < 0 || field >= static_cast<std::int32_t>(g.FieldCodes.size())) return;
    const Str code = g.FieldCodes[static_cast<std::size_t>(field)][0];
    // A label's code is three blanks: it names no table, even where a code was blanked.
    if (StrRTrim(code).empty() || g.TableCodeList.empty()) return;
    codePosition = StrFind(g.TableCodeList, code);
    if (codePosition == 0) return;

    Str snapshot = "LU";
    std::int32_t snapshotMode = kSaveSnapshot;
    TransactionSaveQueue(snapshot, snapshotMode);

    const Str entry = key.empty() ? code : code + key + "|";
    valuePosition = StrFind(g.TableLookupCache, "~" + entry);
    Str value;
    if (!key.empty() && valuePosition < 1) {
        RecordKeeper keep;
        std::int32_t kind = 0;
        Str fileName = TableFilePath(code, kind);
        if (kind >= 0) {
            while (NextTableRecord(fileName, kReadLookupRecord)) {
                if (g.WorkString == key) {
                    valuePosition = -1;
                    value = g.FieldValueArray[0];
                    break;
                }
            }
        }
        EndTableReading();
    }

    if (valuePosition == 0) {
        if (!key.empty()) notFound = 1;
    } else {
        if (valuePosition > 0) {
            if (key.empty()) {
                const std::int32_t keyStart = valuePosition + 1 + kCodeLength;
                const std::int32_t bar = StrFindFromText(keyStart, g.TableLookupCache, "|");
                key = StrMid(g.TableLookupCache, keyStart, bar - keyStart);
            }
            valuePosition += StrLen(key) + kCodeLength + 2;
            endPosition = StrFindFromText(valuePosition, g.TableLookupCache, "~");
            value = StrMid(g.TableLookupCache, valuePosition, endPosition - valuePosition);
        }
        // A mark other than a blank after the code asks for the lookup without the store.
        const Str mark = StrMid(g.TableCodeList, codePosition + kCodeLength, 1);
        valuePosition = mark.empty() || mark == " " ? -1 : 0;
    }

    snapshotMode = kRestoreAndFree;
    TransactionSaveQueue(snapshot, snapshotMode);
    if (valuePosition == -1) SetRecordField(row, field + 1, value);
}

}  // namespace zov
