#include "hostmsg/slot_settings.h"

#include <cstdio>

#include "hostmsg/transaction_snapshots.h"
#include "record/field_values.h"
#include "record/record_line.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr std::int32_t kMsgSettingsFile = 508;
constexpr std::int32_t kSlotCount = 12;

Str LetterOf(std::int32_t code) { return code > 0 && code < 256 ? Str(1, char(code)) : Str(); }

void EraseFields() {
    for (Str& field : G().FieldValueArray) field.clear();
}

void Write(std::int32_t fileNumber) {
    std::int32_t extension = 0, scramble = 0;
    WriteRecord(fileNumber, extension, scramble);
}

void WriteHeaders(std::int32_t fileNumber) {
    EngineGlobals& g = G();
    g.WorkString.clear();
    g.FieldValueArray[2] = StrStore5x12(4, 3);
    Write(fileNumber);

    g.WorkString = FormatSetting(1);
    g.FieldValueArray[0] = FormatSetting(2);
    g.FieldValueArray[1] = FormatSetting(3);
    g.FieldValueArray[2] = FormatSetting(4);
    // The loader reads fields 7 and 15 with the message file's yes and no letters: written with
    // any other letters they would come back with another value.
    const Str letters[] = {"S", g.YesLetter, g.NoLetter, "B", "L"};  // the loader's -2..2
    const std::int32_t letter = g.MerchantField7Mode;
    g.FieldValueArray[7] = letter >= -2 && letter <= 2 ? letters[letter + 2] : "";
    g.FieldValueArray[9] = FormatSetting(11);
    g.FieldValueArray[15] = g.MerchantField15Flag != 0 ? g.YesLetter : g.NoLetter;
    const Str setting26 = FormatSetting(26);
    g.FieldValueArray[16] = StrLeft(setting26, StrLen(setting26) - 2);
    Write(fileNumber);
}

void WriteSlot(std::int32_t fileNumber, std::int32_t slot) {
    EngineGlobals& g = G();
    g.WorkString = StrStore5x12(5, slot);
    std::int32_t field = 0;
    // Cells row by row, three fields each; row 2 has two texts and no number.
    for (std::int32_t row = 0; row < 3; ++row) {
        for (std::int32_t column = 0; column < 2; ++column) {
            if (row == 2) {
                g.FieldValueArray[12] = StrStore3x2B(slot, 2, 0);
                g.FieldValueArray[13] = StrStore3x2B(slot, 2, 1);
                break;
            }
            g.FieldValueArray[field] = StrStore3x2B(slot, row, column);
            g.FieldValueArray[field + 1] = StrFromIntPlain(IntStore3x4(slot, row, column));
            g.FieldValueArray[field + 2] = StrStore3x2A(slot, row, column);
            field += 3;
        }
    }
    g.FieldValueArray[14] = LetterOf(g.AuthProcessorLetters[slot]);
    g.FieldValueArray[15] = LetterOf(g.SettleProcessorLetters[slot]);
    g.FieldValueArray[16] = StrStore5x12(1, slot);
    if (slot >= 7) g.FieldValueArray[16] += g.TildeText + StrStore5x12(4, slot);
    g.FieldValueArray[17] = StrStore5x12(2, slot);
    g.FieldValueArray[18] = StrStore5x12(3, slot);
    Write(fileNumber);
}

// Writes every record to the open work file; false when a write failed.
bool WriteAll(std::int32_t fileNumber) {
    for (std::int32_t slot = 0; slot < kSlotCount; ++slot) {
        EraseFields();
        G().WorkString.clear();
        if (slot == 0) WriteHeaders(fileNumber);
        if (slot == 7) {
            Write(fileNumber);
            Write(fileNumber);
        }
        WriteSlot(fileNumber, slot);
    }
    return ErrTakeFlag() == 0 && FileSync(fileNumber);
}

}  // namespace

std::int32_t SaveSlotSettings() {
    EngineGlobals& g = G();
    // With record writing switched off nothing would reach the work file, and renaming it would
    // replace the settings by an empty file.
    if (g.NoWriteMode != 0) return 0;
    Str key = MsgText(kMsgSettingsFile);
    std::int32_t mode = kSaveSnapshot;
    TransactionSaveQueue(key, mode);

    Str workName = g.FileDirectory + key + "~";
    std::int32_t fileNumber = 0, openMode = kOpenWrite, status = 0;
    FileOpen(workName, openMode, fileNumber, status);
    if (status == 0) {
        const Str workPath = NumberedFilePath(fileNumber);
        const bool written = WriteAll(fileNumber);
        FileClose(fileNumber);
        // The settings are replaced in one step, only by a file that was written whole, and the
        // folder is flushed so that a power cut cannot bring the old settings back.
        const Str target = workPath.size() > 1 ? workPath.substr(0, workPath.size() - 1) : "";
        if (!written || target.empty() || !FileReplace(workPath, target)) {
            std::remove(workPath.c_str());
            status = -1;
        }
    }

    key = MsgText(kMsgSettingsFile);
    mode = kRestoreAndFree;
    TransactionSaveQueue(key, mode);
    key.clear();
    return status;
}

}  // namespace zov
