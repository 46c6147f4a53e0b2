// The customer drop-down's list, read from the customer file at every refill: 10,000 customers
// of 14 fields, beside a floor that only reads the same file's lines with std::getline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "floor.h"
#include "form/form_view.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCustomers = 10000;

struct CustomerFile {
    fs::path dir;
    CustomerFile() {
        std::string pattern = (fs::temp_directory_path() / "zov-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::ofstream out(dir / "customer.txt", std::ios::binary);
        for (int i = 0; i < kCustomers; ++i) {
            out << "\"C" << i << "\",\"Customer number " << i << "\",\"12 High Street\",\"Town\"";
            for (int f = 4; f < 14; ++f) out << ",\"field " << f << "\"";
            out << "\r\n";
        }
    }
    ~CustomerFile() { fs::remove_all(dir); }
    std::string Path() const { return (dir / "customer.txt").string(); }
};

const CustomerFile& File() {
    static const CustomerFile file;
    return file;
}

void BM_GetCustomerList(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_GetlineFloor", "3x");
    station::TransactionFormView view;
    view.m_lookups.customerPath = File().Path();
    for (auto _ : state) {
        view.OpenCustomerFile();
        std::string list = view.GetCustomerList();
        view.CloseCustomerFile();
        benchmark::DoNotOptimize(list);
    }
    if (view.m_lookups.count != kCustomers) state.SkipWithError("wrong count");
}
BENCHMARK(BM_GetCustomerList)->Unit(benchmark::kMillisecond);

void BM_GetlineFloor(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(File().Path(), std::ios::binary);
        std::string line;
        std::size_t bytes = 0;
        while (std::getline(in, line)) bytes += line.size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_GetlineFloor)->Unit(benchmark::kMillisecond);

}  // namespace
