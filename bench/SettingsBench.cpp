// Cost of the settings store's operations on the game's real key count (about 40 keys): a read, a
// durable write (temporary file, fsync, rename, folder fsync) and a grouped purchase.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/services/SettingsStore.h"

namespace {

constexpr int kGameKeyCount = 40;

// Gives each benchmark run a settings folder of its own and removes it afterwards. mkdtemp
// overwrites the X's in place, which is why the pattern is a writable string.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The group lives until the function returns, so it spans all forty writes and has ended before
// the caller starts timing.
void fillWithGameKeys(eng::SettingsStore& store) {
    eng::SettingsStore::Group all(store);
    for (int i = 0; i < kGameKeyCount; ++i) store.setInt("key" + std::to_string(i), i);
}

void BM_GetInt(benchmark::State& state) {
    ScratchFolder folder;
    eng::SettingsStore store(folder.path());
    fillWithGameKeys(store);
    // key17 is among the filled keys, so the read finds a stored value; DoNotOptimize keeps the
    // unused result from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("key17", 0));
}
BENCHMARK(BM_GetInt);

void BM_DurableSetInt(benchmark::State& state) {
    ScratchFolder folder;
    eng::SettingsStore store(folder.path());
    fillWithGameKeys(store);
    int coin = 0;
    // Counting up makes every timed write a changed value.
    for (auto _ : state) store.setInt("coin", ++coin);
}
BENCHMARK(BM_DurableSetInt)->Unit(benchmark::kMicrosecond);

void BM_UnchangedSetInt(benchmark::State& state) {
    ScratchFolder folder;
    eng::SettingsStore store(folder.path());
    fillWithGameKeys(store);
    // Stored once before timing, so even the first timed call sets the value already held.
    store.setInt("COINS", 0);
    for (auto _ : state) store.setInt("COINS", 0);
}
BENCHMARK(BM_UnchangedSetInt);

void BM_GroupedPurchase(benchmark::State& state) {
    ScratchFolder folder;
    eng::SettingsStore store(folder.path());
    fillWithGameKeys(store);
    int n = 0;
    for (auto _ : state) {
        // Declared inside the loop, so opening and ending the group are part of each timed
        // purchase.
        eng::SettingsStore::Group purchase(store);
        ++n;
        store.setInt("coin", 1000 - n);
        store.setInt("note1", n);
    }
}
BENCHMARK(BM_GroupedPurchase)->Unit(benchmark::kMicrosecond);

}  // namespace
