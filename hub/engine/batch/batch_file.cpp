// A batch's file of transaction records and the totals that follow every add, change, void and
// delete. Records are written masked; the batch record and the totals change only once the
// write went through, so a failed write leaves memory as the file is.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "agency/agency.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "host.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/durable_file.h"

namespace orlen {

namespace {

constexpr int kErrorSize = -40, kErrorNotStored = -52;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kIssuerVoidOption = 20;
constexpr std::size_t kCardEntries = 8, kCardEntrySize = 36, kCardDiscountRate = 4,
                      kCardCharge = 12;

CTransaction* AsTransaction(CListItem* item) {
    return static_cast<CTransaction*>(static_cast<CStoredItem*>(item));
}

double ReadDouble(const Byte* at) {
    double v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void AddDouble(Byte* at, double amount) {
    const double sum = ReadDouble(at) + amount;
    std::memcpy(at, &sum, sizeof sum);
}

bool Report(int result) {
    if (result == 0) return true;
    if (!FmCheckError(result))
        FmCheckError(-36);  // a short read or a missing file is still a failure
    return false;
}

int WriteAt(int file, std::int32_t at, const Byte* data, std::int32_t count) {
    int result = FmSetPos(file, kFmFromStart, at);
    if (result == 0) result = FmWrite(file, &count, data);
    return result;
}

// A copy with the record and links, for taking the old version out of the totals.
std::unique_ptr<CTransaction> Snapshot(const CTransaction* transaction) {
    return std::make_unique<CTransaction>(*transaction, true);
}

}  // namespace

CBatch::~CBatch() { CloseFile(); }

bool CBatch::RewriteTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    if (transaction->recordNumber < 0) return Report(kErrorNotStored);
    if (std::uint16_t(transaction->Field16(txn::kSize)) > txn::kRecordSize)
        return Report(kErrorSize);
    if (file < 0) return Report(kErrorNotStored);
    transaction->SetField16(txn::kClearedWord, 0);
    Byte image[txn::kRecordSize];
    transaction->RecordForFile(image);
    const std::int32_t at = transaction->recordNumber + std::int32_t(kHeaderSize);
    constexpr auto kBody = std::int32_t(txn::kRecordSize - kHeaderSize);
    // What the record held, to put back when the new one is only partly written.
    Byte before[txn::kRecordSize];
    std::int32_t kept = kBody;
    const bool saved = FmSetPos(file, kFmFromStart, at) == 0 && FmRead(file, &kept, before) == 0;
    const int result = WriteAt(file, at, image + kHeaderSize, kBody);
    if (result == 0) return true;
    lastWriteError = result;
    if (saved) WriteAt(file, at, before, kept);
    return Report(result);
}

bool CBatch::AppendTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    if (transaction->recordNumber != -1) return false;
    if (file < 0 || damaged != 0) return Report(kErrorNotStored);
    std::int32_t end = 0;
    if (!Report(FmGetEOF(file, &end))) return false;
    Byte image[txn::kRecordSize];
    transaction->RecordForFile(image);
    const int result = WriteAt(file, end, image, std::int32_t(txn::kRecordSize));
    if (result != 0) {
        lastWriteError = result;
        // A part-written record would spoil every record after it and the next load: the file
        // goes back to where it ended. When even that fails the batch takes no more records.
        if (FmSetEOF(file, end) != 0) damaged = 1;
        return Report(result);
    }
    transaction->recordNumber = end;
    return true;
}

CTransaction* CBatch::DisplayCopyAt(std::int32_t number) const {
    const auto found = byRecordNumber.find(number);
    return found != byRecordNumber.end() ? found->second : nullptr;
}

bool CBatch::Contains(const CTransaction* transaction) const {
    for (CListItem* at = transactions.First(); at != nullptr; at = at->next) {
        if (at == transaction) return true;
    }
    return false;
}

CTransaction* CBatch::AddTransaction(CTransaction* transaction, bool noFlush) {
    LockHold hold(lock);
    // What the queue holds is stored: a transaction not yet stored is not in it.
    if (transaction->recordNumber != -1) return nullptr;
    Byte saved[txn::kRecordSize];
    std::memcpy(saved, transaction->record, sizeof saved);
    const std::int16_t nextItem = NextItemNumber();
    CBatch* previousBatch = transaction->batch;
    transaction->batch = this;
    transaction->AssignItemNumber();
    if (!AppendTransaction(transaction)) {
        std::memcpy(transaction->record, saved, sizeof saved);
        SetNextItemNumber(nextItem);
        transaction->batch = previousBatch;
        return nullptr;
    }
    if (workstation == nullptr) transaction->workStation = nullptr;
    CTransaction* copy = transaction;
    if (loaded != 0) {
        copy = transaction->Clone();
        copy->recordNumber = transaction->recordNumber;
        copy->changeCallback = transactionCallback;
        copy->userData = transactionUserData;
        {
            LockHold queueHold(transactions.lock);
            transactions.Append(copy);
            byRecordNumber[copy->recordNumber] = copy;
        }
        transaction->displayCopy = copy;
        if (copy->changeCallback != nullptr) copy->changeCallback(copy, copy->userData);
    }
    AddToTotals(transaction, 1, transaction->Amount(txn::kTotal));
    RefreshState();
    NotifyOwner();
    if (!noFlush) FlushUnlessSettling(folder, file);
    return copy;
}

namespace {
// The display copy takes the record; its links, record number and callback stay.
CTransaction* RefreshCopy(CBatch& batch, CTransaction* transaction) {
    CTransaction* copy = batch.DisplayCopyAt(transaction->recordNumber);
    if (copy == nullptr) return transaction;
    if (copy != transaction) {
        std::memcpy(copy->record, transaction->record, sizeof copy->record);
        transaction->displayCopy = copy;
    }
    if (copy->changeCallback != nullptr) copy->changeCallback(copy, copy->userData);
    return copy;
}
}  // namespace

CTransaction* CBatch::UpdateTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    if (transaction->recordNumber < 0) {
        Report(kErrorNotStored);
        return nullptr;
    }
    std::int32_t storedSize = 0;
    std::unique_ptr<CTransaction> stored(ReadTransactionAt(transaction->recordNumber));
    if (stored == nullptr) {
        Report(kErrorNotStored);
        return nullptr;
    }
    storedSize = lastReadSize;
    if (storedSize != std::uint16_t(transaction->Field16(txn::kSize))) {
        Report(kErrorSize);
        return nullptr;
    }
    const std::int16_t item = stored->Field16(txn::kItemNumber);
    const std::int16_t ownItem = transaction->Field16(txn::kItemNumber);
    transaction->SetField16(txn::kItemNumber, item);
    if (!RewriteTransaction(transaction)) {
        transaction->SetField16(txn::kItemNumber, ownItem);
        return nullptr;
    }
    SubtractFromTotals(stored.get(), stored->Amount(txn::kTotal));
    AddToTotals(transaction, 1, transaction->Amount(txn::kTotal));
    CTransaction* copy = RefreshCopy(*this, transaction);
    RefreshState();
    NotifyOwner();
    FlushUnlessSettling(folder, file);
    return copy;
}

CTransaction* CBatch::DeleteTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    const std::int16_t status = transaction->Field16(txn::kStatus);
    if (status == kStatusDeleted) return nullptr;
    std::unique_ptr<CTransaction> old = Snapshot(transaction);
    transaction->SetField16(txn::kStatus, kStatusDeleted);
    if (!RewriteTransaction(transaction)) {
        transaction->SetField16(txn::kStatus, status);
        return nullptr;
    }
    SubtractFromTotals(old.get(), old->Amount(txn::kTotal));
    CTransaction* copy = RefreshCopy(*this, transaction);
    RefreshState();
    NotifyOwner();
    FlushUnlessSettling(folder, file);
    return copy;
}

CTransaction* CBatch::VoidTransaction(CTransaction* transaction) {
    LockHold hold(lock);
    if (transaction->record[txn::kVoidMark] != 0) return nullptr;
    std::unique_ptr<CTransaction> old = Snapshot(transaction);
    const std::int16_t type = transaction->Field16(txn::kType);
    transaction->record[txn::kTypeBeforeVoid] = Byte(type);
    transaction->record[txn::kVoidMark] = 1;
    transaction->SetField16(txn::kType, kTypeVoid);
    if (old->IsApproved() && type != kTypeAuthOnly &&
        transaction->IssuerValue(kIssuerVoidOption, 1) == 1) {
        transaction->SetField16(txn::kStatus, kStatusPending);
    }
    if (!RewriteTransaction(transaction)) {
        std::memcpy(transaction->record, old->record, sizeof transaction->record);
        return nullptr;
    }
    SubtractFromTotals(old.get(), old->Amount(txn::kTotal));
    AddToTotals(transaction, 1, transaction->Amount(txn::kTotal));
    CTransaction* copy = RefreshCopy(*this, transaction);
    RefreshState();
    NotifyOwner();
    FlushUnlessSettling(folder, file);
    return copy;
}

CTransaction* CBatch::SaveTransaction(CTransaction* transaction) {
    return transaction->recordNumber == -1 ? AddTransaction(transaction)
                                           : UpdateTransaction(transaction);
}

void CBatch::AddToTotals(CTransaction* transaction, std::int32_t n, double amount) {
    LockHold hold(lock);
    const std::int16_t status = transaction->Field16(txn::kStatus);
    const std::int16_t type = transaction->Field16(txn::kType);
    const std::int16_t category = transaction->Field16(txn::kCategory);
    const int cardType = std::clamp(transaction->GetCardTypeIndex(), 0, 9);
    const std::size_t statusPair =
        kBatchByStatus + kBatchPairSize * std::size_t(std::clamp<int>(status, 0, 8));
    const std::size_t cardPair = kBatchByCardType + kBatchPairSize * std::size_t(cardType);
    if (category == kCategoryDebit) {
        AddToPair(record, statusPair, n, 0);
        if (type == kTypeVoid) {
            AddToPair(record, cardPair, n, 0);
        } else {
            AddToPair(record, cardPair, n, type == kTypeReturn ? -amount : amount);
        }
        return;
    }
    AddToPair(record, kBatchVolume, n, amount);
    AddToPair(record, kBatchAllItems, n, 0);
    AddToPair(record, statusPair, n, 0);
    AddToPair(record, cardPair, n, 0);
    CountTransaction(transaction, n);
    if (type == kTypeVoid) {
        AddDouble(record + kBatchVoided,
                  transaction->record[txn::kTypeBeforeVoid] == kTypeReturn ? -amount : amount);
        return;
    }
    if (type == kTypeReturn) amount = -amount;
    AddToPair(record, kBatchAllItems, 0, amount);
    AddToPair(record, statusPair, 0, amount);
    AddToPair(record, cardPair, 0, amount);
    const bool approved = transaction->IsApproved();
    const std::int16_t item = transaction->Field16(txn::kItemNumber);
    const CWorkStation* station = transaction->workStation;
    if (approved && item != 0 && station != nullptr && station->cardRecord != nullptr) {
        const Byte* entry =
            station->cardRecord + kCardEntries + kCardEntrySize * std::size_t(cardType);
        double discount = n * ReadDouble(entry + kCardCharge);
        if (type == kTypeSale || type == kTypePost)
            discount += ReadDouble(entry + kCardDiscountRate) * amount;
        AddDouble(record + kBatchDiscounts + 8 * std::size_t(cardType), discount);
    }
    if (!approved || type == kTypeAuthOnly) return;
    if (category == kCategoryMicr || category == kCategoryLicense || item == 0) return;
    AddToPair(record, kBatchSettleValue, n, amount);
    if (status != kStatusSettled) {
        AddToPair(record, kBatchUnsettled + kBatchPairSize * std::size_t(cardType), n, amount);
    }
    if (type == kTypeReturn) {
        AddToPair(record, kBatchSubmittedReturns, n, -amount);
        AddToPair(record, kBatchCardReturns + kBatchPairSize * std::size_t(cardType), n, -amount);
    } else {
        AddToPair(record, kBatchSubmittedSales, n, amount);
        AddToPair(record, kBatchCardSales + kBatchPairSize * std::size_t(cardType), n, amount);
    }
}

void CBatch::SubtractFromTotals(CTransaction* transaction, double amount) {
    AddToTotals(transaction, -1, -amount);
}

CTransaction* CBatch::ReadTransactionAt(std::int32_t offset) {
    LockHold hold(lock);
    if (file < 0 || FmSetPos(file, kFmFromStart, offset) != 0) return nullptr;
    return ReadNextTransaction();
}

CTransaction* CBatch::ReadNextTransaction() {
    LockHold hold(lock);
    if (file < 0) return nullptr;
    std::int32_t at = 0;
    if (FmGetPos(file, &at) != 0) return nullptr;
    Byte header[kHeaderSize];
    std::int32_t count = std::int32_t(kHeaderSize);
    if (FmRead(file, &count, header) != 0 || count != std::int32_t(kHeaderSize)) return nullptr;
    const std::int32_t size = std::uint16_t(Word(header, txn::kSize));
    if (size > kLongestStoredRecord || size < std::int32_t(kHeaderSize)) {
        damaged = 1;
        return nullptr;
    }
    std::vector<Byte> bytes(static_cast<std::size_t>(size));
    std::memcpy(bytes.data(), header, kHeaderSize);
    count = size - std::int32_t(kHeaderSize);
    if (FmRead(file, &count, bytes.data() + kHeaderSize) != 0 ||
        count != size - std::int32_t(kHeaderSize))
        return nullptr;
    std::size_t next = 0;
    CTransaction* transaction = TransactionFromBytes(bytes.data(), bytes.size(), &next);
    if (transaction != nullptr) transaction->recordNumber = at;
    return transaction;
}

CTransaction* CBatch::TransactionFromBytes(const Byte* bytes, std::size_t length, std::size_t* at) {
    const std::size_t start = *at;
    if (start > length || length - start < kHeaderSize) return nullptr;
    const Byte* record = bytes + start;
    const std::int32_t size = std::uint16_t(Word(record, txn::kSize));
    if (size > kLongestStoredRecord || size < std::int32_t(kHeaderSize)) {
        damaged = 1;
        return nullptr;
    }
    // A record cut short at the end is one whose append did not finish: the file ends before it.
    if (length - start < std::size_t(size)) return nullptr;
    if (Word(record, txn::kVersion) > 0) {
        damaged = 1;
        return nullptr;
    }
    *at = start + std::size_t(size);
    auto* transaction = new CTransaction();
    transaction->workStation = workstation;
    transaction->owner = workstation;
    transaction->batch = this;
    std::memcpy(transaction->record, record,
                std::min<std::size_t>(std::size_t(size), txn::kRecordSize));
    if (std::size_t(size) < txn::kRecordSize)
        std::memset(transaction->record + size, 0, txn::kRecordSize - std::size_t(size));
    transaction->recordNumber = std::int32_t(start);
    lastReadSize = size;
    transaction->SetField16(txn::kClearedWord, 0);
    transaction->SetField16(txn::kSize, std::int16_t(txn::kRecordSize));
    transaction->UnmaskAccount();
    return transaction;
}

bool CBatch::Load() {
    if (loaded != 0) return true;
    if (file < 0 || damaged != 0) return false;
    {
        LockHold hold(lock);
        ClearTransactions();
        ClearTotals();
        deletedCount = 0;
        bool alerted = false;
        std::int32_t length = 0;
        if (FmGetEOF(file, &length) != 0 || FmSetPos(file, kFmFromStart, 0) != 0) return false;
        std::vector<Byte> bytes(static_cast<std::size_t>(length));
        std::int32_t count = length;
        if (FmRead(file, &count, bytes.data()) != 0) return false;
        std::size_t at = 0;
        while (CTransaction* t = TransactionFromBytes(bytes.data(), bytes.size(), &at)) {
            if (t->Field16(txn::kStatus) == kStatusDeleted) {
                ++deletedCount;
                delete t;
                continue;
            }
            ForceApproved(t);
            // Its card type, for the totals, comes from its issuer.
            t->ResolveIssuer();
            t->RoundAmounts();
            t->RecalcTotal();
            if (t->CheckRecordFields() && !alerted) {
                alerted = true;
                GetHost().ShowIndexedAlert(600, 17);
            }
            AddToTotals(t, 1, t->Amount(txn::kTotal));
            const std::int16_t item = t->Field16(txn::kItemNumber);
            if (item >= NextItemNumber()) SetNextItemNumber(std::int16_t(item + 1));
            t->changeCallback = transactionCallback;
            t->userData = transactionUserData;
            LockHold queueHold(transactions.lock);
            transactions.Append(t);
            byRecordNumber[t->recordNumber] = t;
        }
        if (damaged != 0) {
            ClearTransactions();
            StopOnDamagedRecord();
            return false;
        }
        loaded = 1;
        ReopenSettled();
    }
    RefreshState();
    NotifyOwner();
    return true;
}

void CBatch::ForceApproved(CTransaction* transaction) {
    if (IsAltKeyDown() && IsShiftKeyDown() &&
        transaction->Field16(txn::kStatus) == kStatusSettled) {
        transaction->SetField16(txn::kStatus, kStatusApproved);
    }
}

void CBatch::ReopenSettled() {
    if (IsAltKeyDown() && IsShiftKeyDown() && State() == kBatchStateSettled)
        SetState(kBatchStateComplete);
}

bool CBatch::CompactFile(int target) {
    LockHold hold(lock);
    std::int32_t at = 0;
    if (FmSetPos(target, kFmFromStart, 0) != 0) return false;
    for (CListItem* item = transactions.First(); item != nullptr; item = item->next) {
        CTransaction* t = AsTransaction(item);
        Byte image[txn::kRecordSize];
        t->RecordForFile(image);
        SetWord(image, txn::kSize, std::int32_t(txn::kRecordSize));
        if (!Report(WriteAt(target, at, image, std::int32_t(txn::kRecordSize)))) return false;
        t->recordNumber = at;
        at += std::int32_t(txn::kRecordSize);
    }
    RenumberCopies();
    return true;
}

void CBatch::RenumberCopies() {
    byRecordNumber.clear();
    for (CListItem* item = transactions.First(); item != nullptr; item = item->next)
        byRecordNumber[AsTransaction(item)->recordNumber] = AsTransaction(item);
}

int CBatch::CompactAndReplace() {
    LockHold hold(lock);
    Byte work[32], old[32];
    CStrToPStr("$$New", work);
    CStrToPStr("$$Old", old);
    FmDelete(old, folder);
    FmDelete(work, folder);
    if (file < 0 || damaged != 0 || !FmExists(Name(), folder)) return file;
    if (!Load()) return file;
    std::vector<std::int32_t> numbers;
    for (CListItem* item = transactions.First(); item != nullptr; item = item->next)
        numbers.push_back(AsTransaction(item)->recordNumber);
    int fresh = -1;
    bool written = FmCreate(work, folder) == 0 && FmOpen(work, folder, &fresh) == 0 &&
                   CompactFile(fresh) && FmFlush(fresh) == 0;
    // One rename puts the compacted file in the old one's place: a crash leaves one or the
    // other whole.
    if (written) {
        written =
            win32::move_file_durably(MakeFilePath(folder, work), MakeFilePath(folder, Name()));
    }
    if (!written) {
        if (fresh >= 0) FmClose(fresh);
        FmDelete(work, folder);
        std::size_t i = 0;
        for (CListItem* item = transactions.First(); item != nullptr; item = item->next)
            AsTransaction(item)->recordNumber = numbers[i++];
        RenumberCopies();
        return file;
    }
    FmClose(file);
    file = fresh;
    deletedCount = 0;
    return file;
}

bool CBatch::NotifyOwner() {
    bool result = true;
    if (owner != nullptr) result = owner->UpdateBatch(this);
    if (changeCallback != nullptr) changeCallback(this, userData);
    return result;
}

void CBatch::ClearTransactions() {
    LockHold hold(lock);
    {
        LockHold queueHold(transactions.lock);
        transactions.Clear();
        byRecordNumber.clear();
    }
    currentItem = nullptr;
    loaded = 0;
}

void CBatch::CloseFile() {
    LockHold hold(lock);
    ClearTransactions();
    if (file >= 0) FmClose(file);
    file = -1;
}

int CBatch::CreateFile(const Byte* name) {
    if (FmCreate(name, folder) != 0) return -1;
    int handle = -1;
    return FmOpen(name, folder, &handle) == 0 ? handle : -1;
}

bool CBatch::CreateNew(const char* folderName, CBatchList* newOwner) {
    if (file >= 0) return false;
    CStrCopyN(folder, folderName, sizeof folder);
    owner = newOwner;
    CreateName();
    file = CreateFile(Name());
    if (file < 0) return false;
    loaded = 1;
    RefreshFileDates();
    if (workstation != nullptr) SetLong(record, kBatchStation, workstation->stationNumber);
    if (const CAgency* primary = PrimaryAgency())
        SetWord(record, kBatchAgencyKind, primary->Kind());
    if (owner != nullptr) {
        owner->AppendBatchRecord(this);
        owner->AddCopy(this);
    }
    FmFlush(-1);
    return true;
}

bool CBatch::OpenByName(const Byte* name, const char* folderName, CBatchList* newOwner) {
    if (file >= 0) return false;
    CStrCopyN(folder, folderName, sizeof folder);
    owner = newOwner;
    std::memset(record + kBatchName, 0, kBatchNameSlot);
    PStrCopyMax(record + kBatchName, name, int(kBatchNameSlot) - 1);
    return OpenFile();
}

bool CBatch::OpenFromRecord(const CBatch* source, const char* folderName, CBatchList* newOwner) {
    if (file >= 0) return false;
    CStrCopyN(folder, folderName, sizeof folder);
    owner = newOwner;
    std::memcpy(record, source->record, sizeof record);
    recordNumber = source->recordNumber;
    return OpenFile();
}

bool CBatch::OpenFile() {
    if (file >= 0) return false;
    const int result = FmOpen(Name(), folder, &file);
    if (result != 0) {
        FmCheckError(result);
        file = -1;
        return false;
    }
    if (!Load()) {
        FmClose(file);
        file = -1;
        return false;
    }
    RefreshFileDates();
    RefreshState();
    return true;
}

bool CBatch::RenameFile() {
    LockHold hold(lock);
    Byte oldName[kBatchNameSlot];
    PStrCopy(Name(), oldName);
    NewFileName();
    Byte newName[kBatchNameSlot];
    PStrCopy(Name(), newName);
    if (file >= 0) FmClose(file);
    file = -1;
    const bool renamed = FmRename(oldName, folder, newName) == 0;
    if (!renamed) PStrCopy(oldName, record + kBatchName);
    const int result = FmOpen(Name(), folder, &file);
    if (result != 0) file = -1;
    if (!renamed) return false;
    NotifyOwner();
    Byte& last = BatchState().lastOpenedName[0];
    if (PStrEqual(&last, oldName, false)) PStrCopy(newName, &last);
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (PStrEqual(s->batchName, oldName, false)) PStrCopyMax(s->batchName, newName, 31);
    }
    SaveWorkStations();
    GetHost().SaveOptions();
    return file >= 0;
}

CTransaction* CBatch::ForEach(TransactionVisitor visit, void* data) {
    if (!Load()) return nullptr;
    for (CListItem* item = transactions.First(); item != nullptr; item = item->next) {
        CTransaction* t = AsTransaction(item);
        if (t->Field16(txn::kStatus) == kStatusDeleted) continue;
        if (CTransaction* result = visit(t, data)) return result;
    }
    return nullptr;
}

CTransaction* CBatch::FirstTransaction() const {
    for (CListItem* item = transactions.First(); item != nullptr; item = item->next) {
        if (AsTransaction(item)->Field16(txn::kStatus) != kStatusDeleted)
            return AsTransaction(item);
    }
    return nullptr;
}

CTransaction* CBatch::NextTransaction(const CTransaction* transaction) const {
    for (CListItem* item = transaction != nullptr ? transaction->next : nullptr; item != nullptr;
         item = item->next) {
        if (AsTransaction(item)->Field16(txn::kStatus) != kStatusDeleted)
            return AsTransaction(item);
    }
    return nullptr;
}

CTransaction* CBatch::FirstTransactionOfAgency(const CAgency* agency) const {
    for (CTransaction* t = FirstTransaction(); t != nullptr; t = NextTransaction(t)) {
        if (SettlingAgency(t->GetCardTypeIndex()) == agency) return t;
    }
    return nullptr;
}

CTransaction* CBatch::FindBySequence(std::int16_t sequence) const {
    for (CTransaction* t = FirstTransaction(); t != nullptr; t = NextTransaction(t)) {
        if (t->Field16(txn::kSequence) == sequence) return t;
    }
    return nullptr;
}

}  // namespace orlen
