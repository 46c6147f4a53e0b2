#include "batch/batch_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/durable_file.h"

namespace orlen {

namespace {

constexpr int kErrorSize = -40, kErrorNotStored = -52;
constexpr std::size_t kHeaderSize = 24;

CBatch* AsBatch(CListItem* item) { return static_cast<CBatch*>(static_cast<CStoredItem*>(item)); }

bool Report(int result) {
    if (result == 0) return true;
    if (!FmCheckError(result)) FmCheckError(-36);
    return false;
}

bool HasExtension(const Byte* name, const Byte* extension) {
    if (name[0] < extension[0]) return false;
    Byte tail[256];
    tail[0] = extension[0];
    std::memcpy(tail + 1, name + 1 + name[0] - extension[0], extension[0]);
    return PStrCompareNoCase(tail, extension) == 0;
}

}  // namespace

CBatchList::CBatchList() = default;

CBatchList::~CBatchList() {
    inUse = 0;
    Close();
}

bool CBatchList::Open(const Byte* name, const char* folderName) {
    if (IsOpen()) return true;
    CStrCopyN(folder, folderName, sizeof folder);
    PStrCopyMax(indexName, name, 31);
    loaded = 0;
    changes = 0;
    damaged = 0;
    if (!FmExists(indexName, folder)) {
        const int created = FmCreate(indexName, folder);
        if (created != 0 && created != kFmExists) return Report(created);
    }
    const int result = FmOpen(indexName, folder, &indexFile);
    if (result != 0) {
        indexFile = -1;
        FmCheckError(result);
        return false;
    }
    if (!Load()) return false;
    ScanFolder();
    if (changes != 0) CompactIndex();
    return true;
}

bool CBatchList::Load() {
    LockHold hold(lock);
    if (loaded != 0) return true;
    if (!IsOpen() || damaged != 0) return false;
    Clear();
    if (FmSetPos(indexFile, kFmFromStart, 0) != 0) return false;
    while (CBatch* batch = ReadNextBatch()) {
        if (batch->State() == kBatchStateDelete) {
            ++changes;
            delete batch;
            continue;
        }
        LockHold queueHold(batches.lock);
        batches.Append(batch);
    }
    if (damaged != 0) {
        Clear();
        if (OpenBatchCalls().damagedRecord) OpenBatchCalls().damagedRecord();
        return false;
    }
    loaded = 1;
    return true;
}

CBatch* CBatchList::ReadNextBatch() {
    LockHold hold(lock);
    std::int32_t at = 0;
    if (!IsOpen() || FmGetPos(indexFile, &at) != 0) return nullptr;
    Byte header[kHeaderSize];
    std::int32_t count = std::int32_t(kHeaderSize);
    if (FmRead(indexFile, &count, header) != 0 || count != std::int32_t(kHeaderSize))
        return nullptr;
    const std::int32_t size = std::uint16_t(Word(header, kBatchSize));
    if (size > kLongestStoredRecord || size < std::int32_t(kHeaderSize)) {
        damaged = 1;
        return nullptr;
    }
    if (FmSetPos(indexFile, kFmFromStart, at) != 0) return nullptr;
    std::vector<Byte> bytes(std::size_t(size), 0);
    count = size;
    if (FmRead(indexFile, &count, bytes.data()) != 0 || count != size) return nullptr;
    auto* batch = new CBatch(this);
    CStrCopyN(batch->folder, folder, sizeof batch->folder);
    batch->recordNumber = at;
    std::memset(batch->record, 0, sizeof batch->record);
    std::memcpy(batch->record, bytes.data(), std::min<std::size_t>(bytes.size(), kBatchRecordSize));
    if (size != std::int32_t(kBatchRecordSize)) ++changes;
    NumberBatch(batch);
    if (damaged != 0) {
        delete batch;
        return nullptr;
    }
    return batch;
}

CBatch* CBatchList::ReadBatchAt(std::int32_t offset) {
    LockHold hold(lock);
    if (!IsOpen() || FmSetPos(indexFile, kFmFromStart, offset) != 0) return nullptr;
    return ReadNextBatch();
}

CBatch* CBatchList::ReadBatchNumber(std::int32_t n) {
    return ReadBatchAt(std::int32_t(kBatchRecordSize) * (n - 1));
}

void CBatchList::NumberBatch(CBatch* batch) {
    if (Word(batch->record, kBatchVersion) > 0) {
        damaged = 1;
        return;
    }
    batch->record[kBatchChangedMark] = 0;
    SetWord(batch->record, kBatchSize, std::int32_t(kBatchRecordSize));
    const std::int32_t sequence = Long(batch->record, kBatchSequence);
    if (sequence == 0) {
        SetLong(batch->record, kBatchSequence, ++nextSequence);
        ++changes;
    } else {
        nextSequence = std::max(nextSequence, sequence);
    }
}

bool CBatchList::RewriteBatchRecord(CBatch* batch) {
    LockHold hold(lock);
    if (batch->recordNumber < 0) return Report(kErrorNotStored);
    if (std::uint16_t(Word(batch->record, kBatchSize)) < kBatchRecordSize)
        return Report(kErrorSize);
    std::int32_t end = 0;
    if (!IsOpen() || !Report(FmGetEOF(indexFile, &end))) return false;
    if (batch->recordNumber + std::int32_t(kBatchRecordSize) > end) return Report(kErrorNotStored);
    std::int32_t count = std::int32_t(kBatchRecordSize);
    int result = FmSetPos(indexFile, kFmFromStart, batch->recordNumber);
    if (result == 0) result = FmWrite(indexFile, &count, batch->record);
    return Report(result);
}

bool CBatchList::AppendBatchRecord(CBatch* batch) {
    LockHold hold(lock);
    if (batch->recordNumber == -2) return true;
    if (batch->recordNumber != -1) return Report(kErrorNotStored);
    if (std::uint16_t(Word(batch->record, kBatchSize)) < kBatchRecordSize)
        return Report(kErrorSize);
    if (!IsOpen() || damaged != 0) return false;
    if (Long(batch->record, kBatchSequence) == 0)
        SetLong(batch->record, kBatchSequence, ++nextSequence);
    std::int32_t end = 0;
    if (!Report(FmGetEOF(indexFile, &end))) return false;
    std::int32_t count = std::int32_t(kBatchRecordSize);
    int result = FmSetPos(indexFile, kFmFromStart, end);
    if (result == 0) result = FmWrite(indexFile, &count, batch->record);
    if (result != 0) {
        // A part-written record would spoil the index for the next start.
        if (FmSetEOF(indexFile, end) != 0) damaged = 1;
        return Report(result);
    }
    batch->recordNumber = end;
    return true;
}

bool CBatchList::AddCopy(CBatch* batch) {
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        if (b->recordNumber == batch->recordNumber) return false;
    }
    auto* copy = new CBatch(this);
    CStrCopyN(copy->folder, folder, sizeof copy->folder);
    std::memcpy(copy->record, batch->record, sizeof copy->record);
    copy->recordNumber = batch->recordNumber;
    copy->changeCallback = batchCallback;
    copy->userData = batchUserData;
    {
        LockHold queueHold(batches.lock);
        batches.Append(copy);
    }
    if (copy->changeCallback != nullptr) copy->changeCallback(copy, copy->userData);
    CallChangeCallback(copy);
    lastAdded = copy;
    return true;
}

bool CBatchList::SameBatch(const CBatch* listed, const CBatch* wanted) {
    return listed->IsSameBatch(wanted);
}

CBatch* CBatchList::FindBatch(const CBatch* batch, BatchPredicate predicate) {
    if (lastAdded != nullptr && predicate(lastAdded, batch)) return lastAdded;
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        if (predicate(b, batch)) return b;
    }
    return nullptr;
}

void CBatchList::ReplaceListCopy(CBatch* batch) {
    if (batch->recordNumber == -2 || batches.Count() == 0) return;
    CBatch* copy = FindBatch(batch, SameBatch);
    if (copy == nullptr || copy == batch) return;
    std::memcpy(copy->record + kHeaderSize, batch->record + kHeaderSize,
                kBatchRecordSize - kHeaderSize);
    copy->record[kBatchChangedMark] = 1;
    CallChangeCallback(copy);
}

bool CBatchList::UpdateBatch(CBatch* batch) {
    if (batch->recordNumber == -2) return true;
    batch->RefreshFileDates();
    const bool written = RewriteBatchRecord(batch);
    if (written) ReplaceListCopy(batch);
    return written;
}

bool CBatchList::MarkDeleted(CBatch* batch) {
    if (OpenBatchCalls().isOpen && OpenBatchCalls().isOpen(batch->Name())) return false;
    if (batch->State() == kBatchStateDelete) return true;
    const std::int16_t state = batch->State();
    batch->SetState(kBatchStateDelete);
    if (!UpdateBatch(batch)) {
        batch->SetState(state);
        return false;
    }
    FmDelete(batch->Name(), folder);
    FmFlush(-1);
    return true;
}

bool CBatchList::DeleteByName(const Byte* name) {
    CBatch* batch = FindByName(name);
    return batch != nullptr && MarkDeleted(batch);
}

CBatch* CBatchList::FindByName(const Byte* name) {
    if (!IsOpen() || !Load()) return nullptr;
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        if (PStrCompareNoCase(b->Name(), name) == 0) return b;
    }
    return nullptr;
}

void CBatchList::ForEachBatch(BatchVisitor visit, void* data) {
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        if (visit(b, data)) return;
    }
}

void CBatchList::SetChangeCallback(BatchCallback callback, std::uint32_t data) {
    listCallback = callback;
    listUserData = data;
}

void CBatchList::CallChangeCallback(CBatch* batch) {
    if (listCallback != nullptr) listCallback(batch, listUserData);
}

void CBatchList::Clear() {
    if (inUse != 0) return;
    {
        LockHold queueHold(batches.lock);
        batches.Clear();
    }
    lastAdded = nullptr;
    loaded = 0;
}

void CBatchList::Close() {
    Clear();
    if (indexFile >= 0) FmClose(indexFile);
    indexFile = -1;
}

CBatch* CBatchList::First() const { return batches.First() ? AsBatch(batches.First()) : nullptr; }

CBatch* CBatchList::Next(const CBatch* batch) const {
    return batch->next != nullptr ? AsBatch(batch->next) : nullptr;
}

void CBatchList::ScanFolder() {
    Byte extension[256];
    LoadIndexedString(extension, 600, 2);
    std::vector<FileParamBlock> files;
    FileParamBlock walk;
    walk.folder = folder;
    bool listed = false;
    while (GetHost().FindNextDataFile(walk) == 0) {
        listed = true;
        if (HasExtension(walk.name, extension)) files.push_back(walk);
    }
    // The index itself lies in the folder: a walk that found nothing could not list it, and
    // says nothing about which files are gone.
    if (!listed) return;
    std::vector<bool> taken(files.size(), false);
    std::vector<CBatch*> unmatched;
    // A file keeps the batch of its own name first; only a batch whose file is gone follows a
    // file by its creation time, so that two batches created in one second keep their files.
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        bool found = false;
        for (std::size_t i = 0; i < files.size() && !found; ++i) {
            if (!taken[i] && PStrCompareNoCase(files[i].name, b->Name()) == 0) {
                taken[i] = true;
                found = true;
            }
        }
        if (!found) unmatched.push_back(b);
    }
    for (CBatch* b : unmatched) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            bool take = taken[i];
            if (!take && MatchFile(b, files[i], &take)) {
                taken[i] = true;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!taken[i]) AdoptFile(files[i]);
    }
    VerifyFiles();
}

bool CBatchList::MatchFile(CBatch* batch, const FileParamBlock& file, bool* taken) {
    if (*taken) return false;
    const bool sameName = PStrCompareNoCase(file.name, batch->Name()) == 0;
    if (!sameName && file.created != std::uint32_t(Long(batch->record, kBatchOpenTime)))
        return false;
    *taken = true;
    if (sameName) return true;
    if (OpenBatchCalls().lastOpenedName) {
        Byte* last = OpenBatchCalls().lastOpenedName();
        if (PStrEqual(last, batch->Name(), false)) PStrCopyMax(last, file.name, 31);
    }
    std::memset(batch->record + kBatchName, 0, kBatchNameSlot);
    PStrCopyMax(batch->record + kBatchName, file.name, int(kBatchNameSlot) - 1);
    RewriteBatchRecord(batch);
    CallChangeCallback(batch);
    return true;
}

void CBatchList::AdoptFile(const FileParamBlock& file) {
    auto* batch = new CBatch(this);
    CStrCopyN(batch->folder, folder, sizeof batch->folder);
    PStrCopyMax(batch->record + kBatchName, file.name, int(kBatchNameSlot) - 1);
    if (FmOpen(batch->Name(), folder, &batch->file) != 0) {
        batch->file = -1;
        delete batch;
        return;
    }
    bool first = true;
    std::int16_t highest = 0;
    while (CTransaction* t = batch->ReadNextTransaction()) {
        if (first) SetLong(batch->record, kBatchStation, t->Field32(txn::kStationNumber));
        first = false;
        SetWord(batch->record, kBatchNumber, t->Field16(txn::kBatchNumber));
        highest = std::max(highest, t->Field16(txn::kItemNumber));
        if (t->record[txn::kSecondDate] != 0) {
            batch->SetState(kBatchStateSettled);
            std::memset(batch->record + kBatchDate, 0, 5);
            PStrCopyMax(batch->record + kBatchDate, t->record + txn::kSecondDate, 4);
        }
        if (t->Field16(txn::kStatus) != kStatusDeleted)
            batch->AddToTotals(t, 1, t->Amount(txn::kTotal));
        delete t;
    }
    const bool damagedFile = batch->damaged != 0;
    FmClose(batch->file);
    batch->file = -1;
    if (damagedFile) {
        delete batch;
        if (OpenBatchCalls().damagedRecord) OpenBatchCalls().damagedRecord();
        return;
    }
    batch->SetNextItemNumber(std::int16_t(highest + 1));
    batch->RefreshFileDates();
    batch->RefreshState();
    if (!AppendBatchRecord(batch)) {
        delete batch;
        return;
    }
    {
        LockHold queueHold(batches.lock);
        batches.Append(batch);
    }
    lastAdded = batch;
    UpdateBatch(batch);
    CallChangeCallback(batch);
}

void CBatchList::VerifyFiles() {
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        if (b->State() != kBatchStateDelete && !FmExists(b->Name(), folder)) {
            b->SetState(kBatchStateDelete);
            ++changes;
        }
    }
}

bool CBatchList::CompactIndex() {
    LockHold hold(lock);
    Byte work[32], old[32];
    CStrToPStr("$$New", work);
    CStrToPStr("$$Old", old);
    FmDelete(old, folder);
    FmDelete(work, folder);
    if (!IsOpen() || damaged != 0) return false;
    std::vector<Byte> bytes;
    std::vector<CBatch*> kept;
    for (CBatch* b = First(); b != nullptr; b = Next(b)) {
        if (b->State() == kBatchStateDelete) continue;
        kept.push_back(b);
        bytes.insert(bytes.end(), b->record, b->record + kBatchRecordSize);
    }
    int fresh = -1;
    bool written = FmCreate(work, folder) == 0 && FmOpen(work, folder, &fresh) == 0;
    if (written && !bytes.empty()) {
        std::int32_t count = std::int32_t(bytes.size());
        written = FmWrite(fresh, &count, bytes.data()) == 0;
    }
    written = written && FmFlush(fresh) == 0 &&
              win32::move_file_durably(MakeFilePath(folder, work), MakeFilePath(folder, indexName));
    if (!written) {
        if (fresh >= 0) FmClose(fresh);
        FmDelete(work, folder);
        return false;
    }
    FmClose(indexFile);
    indexFile = fresh;
    {
        LockHold queueHold(batches.lock);
        for (CBatch* b = First(); b != nullptr;) {
            CBatch* next = Next(b);
            if (b->State() == kBatchStateDelete) {
                if (lastAdded == b) lastAdded = nullptr;
                batches.Remove(b);
                delete b;
            }
            b = next;
        }
    }
    std::int32_t at = 0;
    for (CBatch* b : kept) {
        b->recordNumber = at;
        at += std::int32_t(kBatchRecordSize);
    }
    changes = 0;
    FmFlush(-1);
    return true;
}

OpenBatchRoutines& OpenBatchCalls() {
    static OpenBatchRoutines calls;
    return calls;
}

}  // namespace orlen
