// The transfer file of a 100,000-transaction batch written by program "L" (header, detail
// records, totals and trailer), beside a plain loop that writes the same 80-character lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "floor.h"
#include "program/batch_transfer.h"
#include "record/field_values.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"

namespace {

constexpr int kTransactions = 100000;

const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-transfer-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return pattern + "/";
    }();
    return path;
}

void FreshEngine() {
    zov::ResetEngineGlobals();
    auto& g = zov::G();
    g.PathSeparator = "/";
    g.ProgramDirectory = Folder();
    g.DataDirectory = Folder();
    g.SetBaseName = "VANDRELL.";
    g.SetBasePath = Folder() + "VANDRELL.";
    g.DataFileBase = Folder() + "VAN";
    g.DataFileLetters = "VMDAXEGHIJKL";
    g.ProcessorLetter = "d";
    g.TodayText = "12-26-2026";
    g.WorkString = "MERCH123SLOT45";
    zov::StrStore5x12(-4, 4);
    g.FieldCodeList = "INV,AMT,ACT,EXP,APV,";
    g.FormFieldTotal = 5;
    g.AmountFieldIndex = 1;
    g.AccountFieldIndex = 2;
    g.ExpiryFieldIndex = 3;
    g.ResponseFieldIndex = 4;
    g.RoleFieldIndexA = g.RoleFieldIndexB = -1;
    g.FormKind = 1;
    g.FieldValueArray[0] = "INV000123";
    g.FieldValueArray[1] = "1234";
    g.FieldValueArray[2] = "4111111111111111";
    g.FieldValueArray[3] = "1229";
    g.FieldValueArray[4] = "AP0001";
}

void Entry(char entry) {
    auto& g = zov::G();
    g.ChainSubCode = static_cast<unsigned char>(entry);
    zov::BatchFileTransfer();
    g.ProgramChain.clear();  // the first line is handed to the host-message step: not run here
}

void BM_TransferFileOf100000(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_FloorTransferLines", "3x");
    FreshEngine();
    for (auto _ : state) {
        Entry('0');
        for (int i = 0; i < kTransactions; ++i) Entry('1');
        Entry('2');
    }
}
BENCHMARK(BM_TransferFileOf100000)->Unit(benchmark::kMillisecond);

void BM_FloorTransferLines(benchmark::State& state) {
    FreshEngine();
    const std::string header = "XXXXX" + std::string(36, ' ') + "HSD" + std::string(16, ' ') +
                               "MERCH123" + std::string(12, ' ');
    for (auto _ : state) {
        std::ofstream out(Folder() + "floor.txt", std::ios::binary);
        out << header << "\r\n";
        for (int i = 0; i < kTransactions; ++i) {
            std::string r(80, ' ');
            r[0] = 'C';
            r.replace(2, 9, "INV000123");
            r.replace(18, 6, "SLOT45");
            r.replace(24, 17, "C4111111111111111");
            r.replace(41, 7, "0001234");
            r.replace(48, 4, "2912");
            r.replace(52, 6, "AP0001");
            r[64] = 'A';
            out << r << "\r\n";
        }
        out << header << "\r\n" << header << "\r\n";
    }
}
BENCHMARK(BM_FloorTransferLines)->Unit(benchmark::kMillisecond);

}  // namespace
