// Record lines as requests, answers, data files and set files carry them: the first line of the
// input is read from the work string in every mode, the whole input as a file through the plain
// and the scrambled reader, and each record read is composed again.
#include "harness.h"
#include "record/record_line.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"

namespace {

using namespace zov;

void ComposeAgain() {
    std::int32_t number = -1, extension = 1, scramble = 1;
    WriteRecord(number, extension, scramble);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Engine engine;
    auto& g = G();
    g.PathSeparator = "/";
    const std::string_view input = fuzz::Text(data, size);
    const std::string_view first = input.substr(0, input.find('\n'));

    for (std::int32_t mode : {kReadReplace, kReadCompare, kReadContinuation, kReadPlainLine}) {
        fuzz::Engine::Run([&] {
            g.WorkString = Str(first);
            std::int32_t number = 0;
            ReadRecord(number, mode);
            ComposeAgain();
        });
    }

    engine.write("RECORDS.DAT", input);
    for (std::int32_t mode : {kReadReplace, kReadContinuation}) {
        fuzz::Engine::Run([&] {
            Str name = engine.dir() + "RECORDS.DAT";
            std::int32_t open = kOpenRead, number = 0, status = 0;
            FileOpen(name, open, number, status);
            if (status != 0) return;
            // Every line is read at most once.
            for (std::size_t line = 0; line <= size && FileEof(number) == 0; ++line) {
                std::int32_t m = mode;
                ReadRecord(number, m);
                ComposeAgain();
            }
            FileClose(number);
        });
    }
    for (std::int32_t mode : {kReadReplace, kReadContinuation, kReadPlainLine}) {
        fuzz::Engine::Run([&] {
            Str name = engine.dir() + "RECORDS.DAT";
            std::int32_t status = 0;
            for (std::size_t line = 0; line <= size && status == 0; ++line) {
                std::int32_t m = mode;
                ReadScrambledRecord(name, m, status);
            }
            Str none;
            std::int32_t m = mode;
            ReadScrambledRecord(none, m, status);
        });
    }
    return 0;
}
