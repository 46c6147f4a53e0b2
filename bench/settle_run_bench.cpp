// A settlement run of one processor "G" slot (the batch split, the close and the archive) over
// batches of 1,000, 10,000 and 100,000 records, beside a floor that reads the data file once and
// writes the same bytes to the same files with the same flushes and renames. The split of the
// batch review is stood in by a plain copy, as in the floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "entry/auto_settle.h"
#include "floor.h"
#include "interface/request_entry.h"
#include "program/settle_batch.h"
#include "record/amounts_dates.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "sample_engine.h"
#include "zovdll32.h"

namespace {

const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-settle-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return pattern + "/";
    }();
    return path;
}

// The batch is today's, as the review stamps the pending file it leaves: a stamp of another day
// would add a day's rollover of the data file to the run, and one of another month a month end,
// both following the calendar rather than the batch.
const std::string& Stamp() {
    static const std::string stamp = "\"" + zov::DateTextLocal() + "\"\r\n";
    return stamp;
}

// The records as the engine writes them: the code and fields 0 to 20, then the continuation.
std::string Batch(int records) {
    std::string text = Stamp();
    for (int i = 0; i < records; ++i) {
        text += "\"C1\",\"41111111" + std::to_string(10000000 + i) + "\",\"1299\",\"1.00\"";
        for (int f = 3; f < 21; ++f) text += ",\"\"";
        text +=
            "\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED 123456\",\"A\",\"\","
            "\"\"\r\n";
    }
    return text;
}

void WriteWhole(const std::string& name, const std::string& bytes, bool sync) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    if (sync) ::fsync(fd);
    ::close(fd);
}

void Append(const std::string& name, const std::string& bytes) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::fsync(fd);
    ::close(fd);
}

std::string ReadWhole(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The review's split as a batch close makes it: every record settled, none pending.
// The review's output files, named as the review names them: the engine's file prefix and the
// name's message.
std::string Output(std::int32_t message) { return zov::G().FileDirectory + zov::MsgText(message); }

void SplitReview(zov::Str& text1, std::int32_t& count, zov::Str& net, std::int32_t& items,
                 std::int32_t& settle, zov::Str& credit, std::int32_t& force) {
    const std::string all = ReadWhole(Folder() + "VANDRELX.000");
    WriteWhole(Output(zov::kMsgSettlePending), Stamp(), false);
    WriteWhole(Output(zov::kMsgSettleCarryOver), all, false);
    WriteWhole(Output(zov::kMsgSettleInput), all, false);
    text1.clear();
    count = items = settle = 1;
    net = "100";
    credit.clear();
    force = 0;
    zov::G().ReviewFlag = -1;
}

void Engine() {
    zov::bench::InitialisedEngine();
    zov::SettleReview() = &SplitReview;
    auto& g = zov::G();
    g.SettleProcessorLetters[4] = 'G';
    g.DataFileLetters = "    X       ";
}

void Fresh(int records) {
    for (const auto& e : std::filesystem::directory_iterator(Folder())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("VANDRELX.", 0) == 0 || name == "floor") std::filesystem::remove_all(e);
    }
    WriteWhole(Folder() + "VANDRELX.000", Batch(records), false);
}

void BM_SettleRun(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_SettleFloor", "3x,linear");
    Engine();
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(records);
        state.ResumeTiming();
        auto& g = zov::G();
        g.WorkString = "ST";
        g.FieldValueArray.fill(zov::Str());
        g.ChainSubCode = ' ';
        g.ProgramChain.clear();
        zov::SettleBatch();
        benchmark::DoNotOptimize(g.AnswerText);
        // A run that did not settle measured nothing of the close.
        if (g.AnswerText.rfind('Y', 0) != 0) {
            state.SkipWithError(("not settled: " + g.AnswerText).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettleRun)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Flushes a folder's entries, as a rename the next step depends on needs.
void SyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) std::abort();
    ::fsync(fd);
    ::close(fd);
}

// A small file replaced whole: a flushed work file renamed over it.
void Replace(const std::string& name, const std::string& work, const std::string& bytes) {
    WriteWhole(work, bytes, true);
    std::rename(work.c_str(), name.c_str());
}

// The same bytes to the same files with the same flushes and renames: the split; the counter
// stepped at the pass start; the close record put in place; the carry-over put in place with the
// settlement record; the counter and the sequence number stored; the record marked; the saved
// totals; the archive appended and the old file kept; the record marked again; the pending
// records put in place.
void BM_SettleFloor(benchmark::State& state) {
    Engine();
    const int records = static_cast<int>(state.range(0));
    const std::string dir = Folder(), data = dir + "VANDRELX.000";
    const std::string pending = Output(zov::kMsgSettlePending),
                      carry = Output(zov::kMsgSettleCarryOver);
    const std::string record =
        "\"ST\",\"1.00\",\"1\",\"0001\"\r\n\"12-26-2026\",\"10:00:00\","
        "\"0001            OK \",\"S\",\"\",\"\"\r\n";
    const std::string counter = "\"002" + std::string(44, ' ') + "\"\r\n",
                      sequence = "\"000002\"\r\n\"0001            OK \"\r\n",
                      totals = "\"C1\",\" " + std::to_string(records) + "\",\" " +
                               std::to_string(records) + "\",\"" + std::to_string(records) +
                               ".00\",\"0.00\",\"" + std::to_string(records) + ".00\",\"0.00\"\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(records);
        state.ResumeTiming();
        const std::string all = ReadWhole(data);
        WriteWhole(pending, Stamp(), false);
        WriteWhole(carry, all, false);
        WriteWhole(Output(zov::kMsgSettleInput), all, false);
        Replace(dir + "VANDRELX.CNT", dir + "VANDRELX.CNT~", counter);
        Replace(dir + "VANDRELX.CLS", dir + "VANDRELX.CLW", record);
        SyncFolder(dir);
        std::rename(carry.c_str(), data.c_str());
        Append(data, record);
        Replace(dir + "VANDRELX.CNT", dir + "VANDRELX.CNT~", counter);
        Replace(dir + "VANDRELX.SEQ", dir + "VANDRELX.SEQ~", sequence);
        Replace(dir + "VANDRELX.CLS", dir + "VANDRELX.CLW", record + "done 5\r\n");
        SyncFolder(dir);
        Replace(dir + "VANDRETX.MNU", dir + "VANDRETX.MNU$", totals);
        SyncFolder(dir);
        const std::string settled = ReadWhole(data);
        Append(dir + "VANDRELX.612", settled.substr(Stamp().size()));
        WriteWhole(dir + "VANDRELX.TMP", Stamp(), true);
        std::rename(data.c_str(), (dir + "VANDRELX.UPD").c_str());
        SyncFolder(dir);
        std::rename((dir + "VANDRELX.TMP").c_str(), data.c_str());
        SyncFolder(dir);
        Append(dir + "VANDRELX.CLS", "done 6\r\n");
        std::rename(pending.c_str(), data.c_str());
        SyncFolder(dir);
        std::remove((dir + "VANDRELX.CLS").c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettleFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
