#pragma once
// What the engine asks of the program that carries it (the client, the hub, a test driver): the
// hooks where it shows, asks or tells something, key state, the serial line it dials out on and
// the end of the program. Every default does nothing, so a program overrides only what it shows.
// This header names engine types only by declaration: every layer of the engine includes it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/types.h"

namespace orlen {

class CAgency;
class CBatch;
class CConnection;
class CTransaction;
class CWorkStation;

// One file of a folder, as FindNextDataFile and GetFileDates fill it: the folder (a path) and
// the walk's handle are the caller's; result 0 found, -43 none (or no more files).
struct FileParamBlock {
    FileParamBlock() = default;
    ~FileParamBlock();
    FileParamBlock(const FileParamBlock& other);
    FileParamBlock& operator=(const FileParamBlock& other);

    std::string folder;
    std::int16_t result = 0;
    Byte name[64] = {};  // length-prefixed
    std::uint32_t created = 0;
    std::uint32_t modified = 0;
    void* search = nullptr;  // the walk under way, null when none (not copied)
};

// A file's creation time: its birth time where the file system keeps one, else the time the
// engine wrote beside it when it created it, else its modification time.
std::uint32_t FileCreationTime(const std::string& path);

// The save-file dialog's answer: chosen is 0 when no name was chosen.
struct SaveFileReply {
    Byte chosen = 0;
    Byte name[256] = {};  // length-prefixed
    std::string folder;
};

// The export dialog's settings: the full item list it offers, the output list it edits for this
// export only, and the two characters.
struct ExportSettings {
    std::vector<Byte> fullList, items;
    Byte separator = ',';
    Byte quote = '"';
};

class Host {
  public:
    virtual ~Host() = default;

    // Engine hooks.
    virtual void OnAgencyReleased(CAgency*) {}
    virtual void PrintReceiptCopy(CTransaction*) {}
    virtual void UpdateStatusDisplay(int /*state*/, int /*what*/) {}
    virtual void AppendLogLine(const Byte* /*text*/) {}
    virtual void OnWorkStationsSaved() {}
    virtual void ShowIndexedAlert(int /*listId*/, int /*index*/) {}
    // Defaults as the hub has them: the keep-running flag without a window.
    virtual void BeginAuthorizationWait();
    virtual void EndAuthorizationWait();
    virtual CTransaction* NextBatchViewTransaction(void* /*spare*/, int /*advance*/) {
        return nullptr;
    }
    virtual void SaveOptions() {}
    virtual CBatch* NextListedBatch(int /*advance*/) { return nullptr; }
    virtual void ShowBatchInList(CBatch*) {}
    virtual void RefreshBatchTotals() {}
    // The hub queue kind of a batch's events (its settle request).
    virtual std::int32_t BatchEventKind() { return 1; }

    // The progress window itself; the keep-running flag is the engine's (ShowProgressWindow).
    virtual bool HasProgressWindow() { return false; }
    virtual void CreateProgressWindow(const std::string& /*caption*/) {}
    virtual void DestroyProgressWindow() {}
    virtual void SetProgressText(const Byte* /*text*/) {}

    // The program's other services.
    virtual void PumpMessages() {}
    virtual void PostEngineCallback(std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {}
    // The transaction key (at most 8 characters, length-prefixed); 0 when there is none.
    virtual int GetTransactionPassword(Byte* out) {
        out[0] = 0;
        return 0;
    }
    // The files of the block's folder, one a call (directories skipped); -43 at the end.
    virtual std::int16_t FindNextDataFile(FileParamBlock& block);
    // The file's creation and modification times; false (result -43) when it is not there.
    virtual bool GetFileDates(const Byte* name, const char* folder, FileParamBlock& block);
    virtual void RefreshBatchView() {}
    virtual void AskSaveFileName(const Byte* /*proposed*/, SaveFileReply& reply) {
        reply.chosen = 0;
    }
    virtual bool DoExportBatchDialog(ExportSettings&) { return false; }
    virtual void DrawTextBox(const Byte* /*text*/, int /*length*/, const std::int16_t* /*rect*/,
                             int /*alignment*/) {}
    virtual void DebugTrace(const char* /*line*/) {}
    // The program's diagnostics setting: the hub then starts the diagnostics log verbose.
    virtual bool DiagnosticsConfigured() { return false; }

    // Key state by virtual-key code (0x10 Shift, 0x11 Ctrl, 0x12 Alt, 0x1B Escape).
    virtual bool IsKeyDown(int /*virtualKey*/) { return false; }

    // A new serial line for the engine's calls, owned by the caller; null: none can be made.
    virtual CConnection* MakeLine() { return nullptr; }
    // A station of the program's own class for an entry of the WorkStations record, owned by the
    // engine's list; null: the engine's plain station.
    virtual CWorkStation* MakeWorkStation() { return nullptr; }

    // The engine asks the program to end with the code; the engine's files are already closed.
    // A host that returns lets the engine unwind the current operation as failed.
    virtual void ProgramEnd(int /*code*/) {}
};

// The process's host (the defaults when none was set). The pointer is engine state: a reset
// for tests drops it.
Host& GetHost();
void SetHost(Host* host);

// The progress window as every host has it: these keep the engine's keep-running flag and ask
// the host for the window.
void ShowProgressWindow(const void* spare, const Byte* text, int show);
void CloseProgressWindow();
void SetProgressText(const Byte* text);
// 0 once the user stopped the wait.
std::int32_t KeepRunning();

void PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam);
void PumpMessages();

// Ends the program: closes the engine's files, then asks the host to end with the code (13 for
// files that cannot be reached, 2 for a damaged record).
void EndProgram(int code);

}  // namespace orlen
