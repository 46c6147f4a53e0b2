#include "setup/batch.h"

#include <cstring>

#include "base/platform.h"
#include "base/pstring.h"
#include "setup/records.h"
#include "setup/workstation.h"

namespace orlen {

namespace {
constexpr BatchItem kItems[kBatchItemCount] = {
    {32, 2, 2},   {36, 4, 0},    {60, 4, 3},   {64, 8, 4},   {72, 4, 3},   {76, 8, 4},
    {26, 2, 2},   {96, 4, 3},    {100, 8, 4},  {396, 5, 0},  {401, 4, 0},  {405, 30, 0},
    {120, 4, 3},  {124, 8, 4},   {84, 4, 3},   {88, 8, 4},   {368, 4, 3},  {372, 8, 4},
    {380, 4, 3},  {384, 8, 4},   {28, 2, 2},   {168, 4, 3},  {908, 8, 4},  {108, 9, 9},
    {216, 10, 9}, {468, 10, 11}, {548, 10, 9}, {668, 10, 9}, {788, 10, 9}, {336, 32, 0},
    {52, 4, 3},   {392, 2, 2},
};
}  // namespace

const BatchItem* BatchItemDescriptor(int index) {
    return index >= 1 && index <= kBatchItemCount ? &kItems[index - 1] : nullptr;
}

CBatch::CBatch() { InitRecord(); }

CBatch::CBatch(void* owner) : owner(owner) { InitRecord(); }

CBatch::CBatch(CWorkStation* workstation, void* owner) : workstation(workstation), owner(owner) {
    InitRecord();
    if (workstation != nullptr) SetLong(record, kBatchStation, workstation->stationNumber);
}

CBatch::~CBatch() { transactions.Clear(); }

void CBatch::InitRecord() {
    std::memset(record, 0, sizeof record);
    recordNumber = -1;
    SetWord(record, kBatchSize, kBatchRecordSize);
    SetWord(record, kBatchVersion, 0);
    SetWord(record, kBatchNextItem, 1);
    SetWord(record, kBatchState, 0);
    SetWord(record, kBatchInitialised, 1);
    if (workstation != nullptr) {
        if (const Byte* services = workstation->ServicesRecord()) {
            std::memcpy(record + kBatchInitials, services + 125, 4);
        }
        if (const Byte* merchant = workstation->MerchantRecord()) {
            std::memcpy(record + kBatchMerchantId, merchant + 186, 12);
        }
    }
    SetLong(record, kBatchOpenTime, std::int32_t(TimeNow()));
}

std::int16_t CBatch::Number() const { return Word(record, kBatchNumber); }
std::int16_t CBatch::State() const { return Word(record, kBatchState); }
std::int16_t CBatch::NextItemNumber() const { return Word(record, kBatchNextItem); }
void CBatch::SetNextItemNumber(std::int16_t n) { SetWord(record, kBatchNextItem, n); }
std::int32_t CBatch::ItemCount() const { return Long(record, 60); }

}  // namespace orlen
