#pragma once
// The typed setup records of "Setup.orl": their sizes, names and defaults, the getters that
// create a missing record with its defaults, and the counted item lists of records and plug-ins.
#include <cstddef>
#include <cstdint>

#include "base/types.h"

namespace orlen {

inline constexpr std::uint16_t kGlobalOptionsSize = 164, kServerSettingsSize = 382,
                               kAddendaSize = 12, kCommSettingsSize = 374,
                               kPrinterSettingsSize = 518, kServicesSettingsSize = 468,
                               kCardSettingsSize = 368, kMerchantRecordSize = 344,
                               kWorkStationEntrySize = 154;
inline constexpr std::int16_t kGlobalOptionsId = 1, kWorkStationsId = 2, kAddendaId = 132,
                              kServerSettingsId = 144, kSharedCommId = 1100, kFirstMerchantId = 135,
                              kFirstServicesId = 131, kFirstPrinterId = 209, kFirstCardId = 210;

// Little-endian fields of records.
inline std::int16_t Word(const Byte* record, std::size_t offset) {
    return std::int16_t(std::uint16_t(record[offset] | (record[offset + 1] << 8)));
}
inline void SetWord(Byte* record, std::size_t offset, std::int32_t value) {
    record[offset] = Byte(value);
    record[offset + 1] = Byte(std::uint32_t(value) >> 8);
}
inline std::int32_t Long(const Byte* record, std::size_t offset) {
    return std::int32_t(std::uint32_t(record[offset]) | std::uint32_t(record[offset + 1]) << 8 |
                        std::uint32_t(record[offset + 2]) << 16 |
                        std::uint32_t(record[offset + 3]) << 24);
}
inline void SetLong(Byte* record, std::size_t offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        record[offset + std::size_t(i)] = Byte(std::uint32_t(value) >> (8 * i));
}

// Agencies whose plug-in works alone: no other agency's ranges or records are merged.
bool IsStandaloneAgency(std::int32_t agencyNumber);
// Another loaded agency than the primary one is loaded beside it (its option bit 8) and the
// primary agency does not stand alone.
bool SeveralAgenciesConfigured();

// The process-wide copies of the global options, the server settings and the addenda.
Byte* GlobalOptions();
Byte* ServerSettings();
Byte* Addenda();

// False when the stored global options are damaged (the program has then been ended).
bool LoadGlobalOptions();
void LoadServerSettings();
void LoadAddenda();
// The setup file's kept copies (a record stored shorter is first brought to its size).
Byte* GetCommSettings(std::int32_t agencyNumber);
Byte* GetPrinterSettings(std::int16_t id);
Byte* GetServicesSettings(std::int16_t id);
Byte* GetCardSettings(std::int16_t id);
Byte* GetMerchantRecord(std::int16_t id);

// The defaults of each record, into a block of its size.
void DefaultGlobalOptions(Byte* record);
void DefaultServerSettings(Byte* record);
void DefaultCommSettings(Byte* record);
void DefaultPrinterSettings(Byte* record);
void DefaultServicesSettings(Byte* record);
void DefaultCardSettings(Byte* record);

// Two merchant records name the same merchant (their identification texts, case ignored).
bool MerchantIdsEqual(const Byte* a, const Byte* b);
// Items 1 to 26 of the merchant record (item context 1): offset and slot size; false outside.
bool MerchantItemSlot(int index, std::size_t* offset, std::size_t* size);

// The WorkStations record ('Opts' 2): the kept copy and its size, or null.
Byte* GetWorkStationsRecord(std::int32_t* size);
Byte* PutWorkStationsRecord(const Byte* data, std::int32_t size);

// Counted item lists: a 16-bit count, then entries of a 16-bit item number, two option bytes, a
// length byte and the characters, each padded to an even length. listSize bounds the walk (an
// entry that would pass it is not there).
const Byte* ItemListNth(const Byte* list, int n, std::size_t listSize);
const Byte* ItemListEnd(const Byte* list, std::size_t listSize);
const Byte* ItemListFind(const Byte* list, std::int16_t item, std::size_t listSize);

}  // namespace orlen
