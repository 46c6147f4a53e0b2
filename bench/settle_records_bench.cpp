// The record path of a settlement pass of processor "0" (records sent through the host exchange
// step, which answers at once) and of processor "9" (records written to the upload file; the
// file transfer is not run), over 1,000, 10,000 and 100,000 transactions, beside a floor that
// reads the same pass input once and writes the same record bytes. The batch review is stood in
// by a plain copy; the run stops where the pass hands over to the end of the host session or to
// the file transfer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "floor.h"
#include "program/settle_batch.h"
#include "program/settle_close.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "sample_engine.h"

namespace {

const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-records-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return pattern + "/";
    }();
    return path;
}

const std::string kStamp = "\"12-26-2026\"\r\n";

std::string Batch(int records) {
    std::string text = kStamp;
    for (int i = 0; i < records; ++i) {
        text += "\"C1\",\"41111111" + std::to_string(10000000 + i) + "\",\"1227\",\"1.00\"";
        for (int f = 3; f < 21; ++f) text += ",\"\"";
        text +=
            "\r\n\"12-26-2026\",\"10:00:00\",\"AUTHORIZATION 00123456\",\"A100\",\"\","
            "\"000001\"\r\n";
    }
    return text;
}

void WriteWhole(const std::string& name, const std::string& bytes) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

std::string ReadWhole(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The review's output files, named as the review names them: the engine's file prefix and the
// name's message.
std::string Output(std::int32_t message) { return zov::G().FileDirectory + zov::MsgText(message); }

void SplitReview(zov::Str& text1, std::int32_t& count, zov::Str& net, std::int32_t& items,
                 std::int32_t& settle, zov::Str& credit, std::int32_t& force) {
    const std::string all = ReadWhole(Folder() + "VANDRELX.000");
    WriteWhole(Output(zov::kMsgSettlePending), kStamp);
    WriteWhole(Output(zov::kMsgSettleCarryOver), all);
    WriteWhole(Output(zov::kMsgSettleInput), all);
    text1.clear();
    count = items = settle = 1;
    net = "100";
    credit.clear();
    force = 0;
    zov::G().ReviewFlag = -1;
}

void Engine(char processor) {
    zov::bench::InitialisedEngine();
    zov::SettleReview() = &SplitReview;
    auto& g = zov::G();
    g.SettleProcessorLetters[4] = processor;
    g.DataFileLetters = "    X       ";
}

// Runs the pass's record path; sent collects every record handed to the host exchange step.
void RecordPath(std::string& sent) {
    auto& g = zov::G();
    g.WorkString = "ST";
    g.FieldValueArray.fill(zov::Str());
    g.ChainSubCode = ' ';
    g.ProgramChain.clear();
    zov::SettleBatch();
    while (g.ProgramChain.rfind("C SC", 0) == 0) {
        sent += g.SendText;
        g.ProgramChain.erase(0, 4);
        // The host takes each record at once and answers the closing one with the result.
        g.ExtensionValue3 = g.SettlementPhase == 2 ? "00B" : "";
        g.ExtensionValue3Length = static_cast<std::int32_t>(g.ExtensionValue3.size());
        g.ChainSubCode = 'C';
        zov::SettleBatch();
    }
    g.ProgramChain.clear();
    zov::SettleModuleState& s = zov::SettleState();
    if (s.lockFile != 0) zov::FileClose(s.lockFile);
}

void Fresh(int records) {
    for (const auto& e : std::filesystem::directory_iterator(Folder())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("VANDRELX.", 0) == 0 || name == "floor") std::filesystem::remove_all(e);
    }
    WriteWhole(Folder() + "VANDRELX.000", Batch(records));
}

void BM_SettleRecords(benchmark::State& state, char processor) {
    // The pass's cost is spread over the steps its records take: judged by its growth alone.
    zov::bench::AgainstFloor(state, processor == '0' ? "BM_SettleRecordsFloor/zero"
                                                     : "BM_SettleRecordsFloor/nine",
                             "linear");
    Engine(processor);
    const int records = static_cast<int>(state.range(0));
    const std::string upload = zov::G().SetBasePath + zov::MsgText(501);
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(records);
        std::filesystem::remove(upload);
        state.ResumeTiming();
        std::string sent;
        RecordPath(sent);
        benchmark::DoNotOptimize(sent);
        // A pass that sent or wrote only its header and closing record measured nothing of the
        // record path: every transaction takes at least a few bytes.
        const std::uintmax_t bytes =
            processor == '9' ? std::filesystem::file_size(upload) : sent.size();
        if (bytes < static_cast<std::uintmax_t>(records) * 16) {
            const std::string what = "transactions not sent: " + std::to_string(bytes) + " bytes";
            state.SkipWithError(what.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The pass input read once, line by line, and the record bytes of the pass written once.
void BM_SettleRecordsFloor(benchmark::State& state, char processor) {
    Engine(processor);
    const int records = static_cast<int>(state.range(0));
    Fresh(records);
    std::string sent;
    RecordPath(sent);
    const std::string bytes =
        processor == '9' ? ReadWhole(zov::G().SetBasePath + zov::MsgText(501)) + sent : sent;
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(records);
        WriteWhole(Output(zov::kMsgSettleInput), ReadWhole(Folder() + "VANDRELX.000"));
        state.ResumeTiming();
        std::ifstream in(Output(zov::kMsgSettleInput), std::ios::binary);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        benchmark::DoNotOptimize(lines);
        WriteWhole(Folder() + "floor", bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_SettleRecords, zero, '0')
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettleRecordsFloor, zero, '0')
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettleRecords, nine, '9')
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SettleRecordsFloor, nine, '9')
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
