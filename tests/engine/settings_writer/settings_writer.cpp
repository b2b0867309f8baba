// Writes related settings in a loop until it is killed, for the crash test of the settings store.
//
//   settings_writer FOLDER [MAX_ROUNDS]
//
// Every round is one grouped write of "item" = n and "coin" = 1000 - 10 * n, continuing from the saved
// "item". After each round has returned (and so is durable) it prints n on its own line on stdout, so the
// test knows which state must survive the kill. A block of filler keys makes each file write long enough
// for kills to land in the middle of one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/services/SettingsStore.h"

namespace {

constexpr int kFillerKeys = 200;

void announce(int round) {
    const std::string line = std::to_string(round) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: settings_writer FOLDER [MAX_ROUNDS]\n");
        return 2;
    }
    const long maxRounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
    bool failed = false;
    eng::SettingsStore store(argv[1], [&failed](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        failed = true;
    });
    {
        eng::SettingsStore::Group fillers(store);
        for (int i = 0; i < kFillerKeys; ++i) store.setInt("filler" + std::to_string(i), i * 7);
    }
    int n = store.getInt("item", 0);
    for (long round = 0; round < maxRounds && !failed; ++round) {
        ++n;
        {
            eng::SettingsStore::Group purchase(store);
            store.setInt("coin", 1000 - 10 * n);
            store.setInt("item", n);
        }
        announce(n);
    }
    return failed ? 1 : 0;
}
