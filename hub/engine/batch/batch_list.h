#pragma once
// The batch index "BATCHES.BDI" of the transactions folder and the list of batch copies kept
// from it: one CBatch (record only, no file) per index record. Opening the index reconciles it
// with the batch files of the folder: renamed files are followed, unknown ones adopted, batches
// whose file is gone marked deleted, and the index is compacted when anything changed.
#include <cstdint>

#include "base/queue.h"
#include "base/types.h"
#include "setup/batch.h"

namespace orlen {

struct FileParamBlock;

class CBatchList : public CListItem {
  public:
    using BatchCallback = void (*)(CBatch* batch, std::uint32_t userData);

    CBatchList();
    ~CBatchList() override;
    CBatchList(const CBatchList&) = delete;
    CBatchList& operator=(const CBatchList&) = delete;

    virtual bool DeleteByName(const Byte* name);
    virtual bool MarkDeleted(CBatch* batch);
    virtual bool UpdateBatch(CBatch* batch);
    virtual CBatch* ReadNextBatch();
    virtual CBatch* ReadBatchAt(std::int32_t offset);
    virtual CBatch* ReadBatchNumber(std::int32_t n);
    virtual bool Load();
    virtual void Close();
    virtual bool Open(const Byte* name, const char* folderName);
    virtual bool RewriteBatchRecord(CBatch* batch);

    bool AppendBatchRecord(CBatch* batch);
    bool AddCopy(CBatch* batch);
    void ReplaceListCopy(CBatch* batch);
    // Virtual: a list without an index of its own (the client's) finds in memory.
    virtual CBatch* FindByName(const Byte* name);
    using BatchPredicate = bool (*)(const CBatch* listed, const CBatch* wanted);
    CBatch* FindBatch(const CBatch* batch, BatchPredicate predicate);
    static bool SameBatch(const CBatch* listed, const CBatch* wanted);
    using BatchVisitor = bool (*)(CBatch* batch, void* data);
    void ForEachBatch(BatchVisitor visit, void* data);
    void SetChangeCallback(BatchCallback callback, std::uint32_t data);
    void CallChangeCallback(CBatch* batch);
    void Clear();
    std::int32_t Count() const { return batches.Count(); }
    CBatch* First() const;
    CBatch* Next(const CBatch* batch) const;
    bool IsOpen() const { return indexFile >= 0; }

    void NumberBatch(CBatch* batch);
    void ScanFolder();
    bool MatchFile(CBatch* batch, const FileParamBlock& file, bool* taken);
    void AdoptFile(const FileParamBlock& file);
    void VerifyFiles();
    bool CompactIndex();

    CQueue batches{"BatchList"};
    int indexFile = -1;
    BatchCallback listCallback = nullptr;
    std::uint32_t listUserData = 0;
    CBatch* lastAdded = nullptr;
    std::int32_t nextSequence = 0;
    Byte loaded = 0;
    CThreadLock lock;
    std::int16_t changes = 0;
    char folder[256] = {};
    CStoredItem::ChangeCallback batchCallback = nullptr;
    std::uint32_t batchUserData = 0;
    std::int16_t inUse = 0;
    Byte indexName[32] = {};
    // Set when a load stopped at a damaged record: the index is then not compacted in this run.
    Byte damaged = 0;
};

// What the list asks of the open batches, which sit above it and put these routines in place
// when the engine's code is loaded: whether a batch of that name is open (it is then not
// deleted), the name of the batch opened last (it follows a renamed file), and the stop on a
// damaged record.
struct OpenBatchRoutines {
    bool (*isOpen)(const Byte* name) = nullptr;
    Byte* (*lastOpenedName)() = nullptr;
    void (*damagedRecord)() = nullptr;
};
OpenBatchRoutines& OpenBatchCalls();

}  // namespace orlen
