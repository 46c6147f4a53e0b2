// Requests handed from one thread to another through a slot's queue and its event, beside a
// std::mutex and std::condition_variable queue of the same requests (the floor).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "floor.h"
#include "jw_slots.h"

namespace {

constexpr int kRequests = 20000;

struct Item : JwQItem {
    int n = 0;
};

void BM_JwQHandOffs(benchmark::State& state) {
    for (auto _ : state) {
        JwQ queue;
        long sum = 0;
        std::thread consumer([&] {
            for (int taken = 0; taken < kRequests;) {
                if (win32::wait_for_one(queue.Event(), win32::kInfinite) != win32::kWaitObject0)
                    return;
                if (auto item = queue.GetRequest()) {
                    sum += static_cast<Item*>(item.get())->n;
                    ++taken;
                }
            }
        });
        for (int i = 0; i < kRequests; ++i) {
            auto item = std::make_unique<Item>();
            item->n = i;
            queue.vPutRequest(std::move(item));
        }
        consumer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    zov::bench::AgainstFloor(state, "BM_CondVarHandOffs", "1.5x");
}
BENCHMARK(BM_JwQHandOffs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CondVarHandOffs(benchmark::State& state) {
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::unique_ptr<JwQItem>> items;
        long sum = 0;
        std::thread consumer([&] {
            for (int taken = 0; taken < kRequests; ++taken) {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return !items.empty(); });
                auto item = std::move(items.front());
                items.pop_front();
                lock.unlock();
                sum += static_cast<Item*>(item.get())->n;
            }
        });
        for (int i = 0; i < kRequests; ++i) {
            auto item = std::make_unique<Item>();
            item->n = i;
            {
                std::lock_guard lock(mutex);
                items.push_back(std::move(item));
            }
            ready.notify_one();
        }
        consumer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CondVarHandOffs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
