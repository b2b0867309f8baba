// Power cuts at every file call of the settings store: after the restart every group whose write had
// returned is there whole, the group in flight is there whole or not at all, and the store always opens
// without finding damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "support/CrashingDisk.h"

namespace {

using eng::SettingsStore;
using testing_support::CrashingDisk;
using State = std::map<std::string, int>;

const std::filesystem::path kFolder = "/save";
const std::vector<std::string> kKeys = {"coin", "COINS", "note1", "DAY", "ARRVAL", "DBCOUNT", "level"};

// One player action: one or more keys written together.
using Action = State;

// A run of actions like the game's: purchases, bonuses, credits folded in, single writes, and writes
// that change nothing.
std::vector<Action> actionsFor(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Action> actions;
    const int count = 3 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
        Action a;
        const int keys = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < keys; ++k) a[kKeys[random() % kKeys.size()]] = static_cast<int>(random() % 400);
        actions.push_back(a);
    }
    return actions;
}

State stateOf(const SettingsStore& store) {
    State state;
    for (const auto& key : kKeys)
        if (int v = store.getInt(key, -1); v != -1) state[key] = v;
    return state;
}

State applied(State state, const Action& a) {
    for (const auto& [k, v] : a) state[k] = v;
    return state;
}

struct Outcome {
    State acknowledged;  // after the last action whose write returned
    State inFlight;      // after the action being written when the disk died
};

Outcome play(CrashingDisk& disk, const std::vector<Action>& actions, const State& start) {
    Outcome o{start, start};
    SettingsStore store(
        kFolder, [](const std::string&) {}, disk);
    for (const Action& a : actions) {
        if (disk.crashed()) break;
        o.inFlight = applied(o.acknowledged, a);
        {
            SettingsStore::Group together(store);
            for (const auto& [k, v] : a) store.setInt(k, v);
        }
        if (store.lastWriteOk() && !disk.crashed()) o.acknowledged = o.inFlight;
    }
    return o;
}

TEST(SettingsCrashSimulation, EveryAcknowledgedGroupSurvivesACrashAtAnyCallWhole) {
    // CHALK_CRASH_SEQUENCES=N plays more sequences for a long run.
    const char* more = std::getenv("CHALK_CRASH_SEQUENCES");
    const std::uint32_t kSequences = more ? static_cast<std::uint32_t>(std::strtoul(more, nullptr, 10)) : 90;
    const CrashingDisk::Loss losses[] = {CrashingDisk::Loss::EverythingUnsynced, CrashingDisk::Loss::TornData,
                                         CrashingDisk::Loss::ZeroedData};
    long long crashes = 0;
    for (std::uint32_t seed = 1; seed <= kSequences; ++seed) {
        const auto actions = actionsFor(seed);
        // A store that already holds some progress.
        CrashingDisk base(seed);
        const State start = {{"coin", 100}, {"DAY", 1}};
        {
            SettingsStore store(
                kFolder, [](const std::string&) {}, base);
            SettingsStore::Group g(store);
            for (const auto& [k, v] : start) store.setInt(k, v);
        }
        CrashingDisk clean = base.afterCrash(CrashingDisk::Loss::EverythingUnsynced);
        const long long before = clean.calls();
        play(clean, actions, start);
        const long long callsInARun = clean.calls() - before;
        ASSERT_GT(callsInARun, 10);

        for (long long at = 0; at < callsInARun; ++at) {
            for (auto loss : losses) {
                CrashingDisk disk = base.afterCrash(CrashingDisk::Loss::EverythingUnsynced);
                disk.crashAtCall(at);
                const Outcome o = play(disk, actions, start);
                CrashingDisk rebooted = disk.afterCrash(loss);
                std::vector<std::string> reports;
                SettingsStore store(
                    kFolder, [&](const std::string& m) { reports.push_back(m); }, rebooted);
                const State seen = stateOf(store);
                ++crashes;
                ASSERT_TRUE(reports.empty())
                    << "sequence " << seed << ", crash at call " << at << ": " << reports.front();
                ASSERT_EQ(store.opening(), SettingsStore::Opening::Sound)
                    << "sequence " << seed << " at " << at;
                ASSERT_TRUE(seen == o.acknowledged || seen == o.inFlight)
                    << "sequence " << seed << ", crash at call " << at << ", loss " << static_cast<int>(loss);
            }
        }
    }
    if (!more) {
        EXPECT_GE(crashes, 10000);
    }
    RecordProperty("simulated_crashes", static_cast<int>(crashes));
    std::printf("[          ] %lld simulated crashes, 0 lost\n", crashes);
}

}  // namespace
