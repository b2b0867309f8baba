// Purchases and credits are all-or-nothing: the QA runner plays a decoration level, the note board or
// the bouquet (buying every locked item, watching reward videos when the coins run short) and is
// killed with SIGKILL at random moments,
// most of them right after a settings write or a reward scene has started. After every kill the
// settings folder is opened as the next start would open it, and the coins must add up.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "tests/game/levels/BouquetTestSupport.h"
#include "tests/game/levels/CoinStoreTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Item {
    const char* key;
    int category, index, price;
};

// A decoration level with a coin store: where its buttons are and what it sells.
struct Shop {
    const char* name;
    const char* scene;
    double introOver;  // its category buttons are in place
    eng::Vec2 (*categorySpot)(int);
    eng::Vec2 (*itemSpot)(int);
    std::vector<Item> items;
};
void PrintTo(const Shop& s, std::ostream* os) {
    *os << s.name;
}

const Shop kNoteBoard{"NoteBoard",
                      "Scene_Disturb_Teacher_Pop",
                      storetest::kIntroOver,
                      storetest::categorySpot,
                      storetest::itemSpot,
                      {{"design1", 2, 2, 50},
                       {"sticker2", 1, 3, 60},
                       {"note1", 0, 2, 50},
                       {"design2", 2, 3, 60},
                       {"sticker1", 1, 2, 50},
                       {"note2", 0, 3, 60}}};
const Shop kBouquet{"Bouquet",
                    "Scene_Bouquet",
                    bouquet::kIntroOver,
                    bouquet::categorySpot,
                    bouquet::itemSpot,
                    {{"eye_shade1", 1, 2, 50},
                     {"crown12", 2, 3, 60},
                     {"blush3", 0, 4, 80},
                     {"stick14", 3, 5, 100},
                     {"crown11", 2, 2, 50},
                     {"eye_shade2", 1, 3, 60}}};

// Every locked item in turn: open its category, tap it, buy; when the coins are short the mini store
// comes in, so watch a video, close the store and try again.
std::string purchaseScript(const Shop& shop) {
    auto at = [](eng::Vec2 p) {
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    };
    std::string script = "wait " + std::to_string(shop.introOver) + "\n";
    for (const Item& item : shop.items) {
        std::string category = "tap " + at(shop.categorySpot(item.category)) + "\n";
        std::string tapItem = "tap " + at(shop.itemSpot(item.index)) + "\n";
        std::string buy = "tap " + at(storetest::kBuy) + "\n";
        script += category + "wait 0.1\n" + tapItem + "wait 1.1\n" + buy + "wait 1.1\n";
        script += "tap " + at(storetest::kStoreVideo) + "\nwait 0.9\n";
        script += "tap " + at(storetest::kStoreClose) + "\nwait 0.3\n";
        script += tapItem + "wait 1.1\n" + buy + "wait 1.2\n";
    }
    return script;
}

// What a start reads from the settings folder.
struct Saved {
    int coin = 0, pending = 0;
    std::map<std::string, int> items;
    std::vector<std::string> reports;  // damaged files and failed writes

    static Saved read(const fs::path& folder, const std::vector<Item>& forSale) {
        Saved s;
        eng::SettingsStore store(folder, [&s](const std::string& m) { s.reports.push_back(m); });
        s.coin = store.getInt("coin", 0);
        s.pending = store.getInt("COINS", 0);
        for (const Item& item : forSale) s.items[item.key] = store.getInt(item.key, 0);
        return s;
    }
    // Coins the player owns in any form: in the balance, credited, or paid for an item.
    long long total() const {
        long long t = coin + pending;
        for (auto& [key, value] : items) t += value;
        return t;
    }
    bool allBought() const {
        for (auto& [key, value] : items)
            if (value == 0) return false;
        return true;
    }
};

// When to kill: after the n-th settings write or reward start (plus a few microseconds), or at a
// moment counted from the start.
struct Trigger {
    int afterLine = 0;  // 0: by time alone
    std::chrono::microseconds delay{0};
};

struct Round {
    std::vector<std::string> trace;
    bool killed = false;
};

bool worthKillingAfter(const std::string& line) {
    return line.find(" save ") != std::string::npos || line.find(" scene Reward_Video") != std::string::npos;
}

// Runs the QA runner on the folder and kills it at the trigger (unless it has finished by then).
Round runAndKill(const char* scene, const fs::path& settings, const fs::path& script, Trigger trigger) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const std::string assets = harness::assetFolder().string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(CHALK_BINARY, CHALK_BINARY, "--headless", "--assets", assets.c_str(), "--settings",
                settings.c_str(), "--seed", "7", "--start", scene, "--script", script.c_str(), "--trace", "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    Round round;
    const auto started = Clock::now();
    bool killPending = true;
    auto killNow = [&] {
        if (!killPending) return;
        killPending = false;
        round.killed = ::kill(pid, SIGKILL) == 0;
    };
    std::string partial;
    int interesting = 0;
    for (;;) {
        int timeoutMs = -1;
        if (killPending && trigger.afterLine == 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(started + trigger.delay - Clock::now());
            timeoutMs = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd p{out[0], POLLIN, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready == 0) {
            killNow();
            continue;
        }
        char buffer[4096];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        partial.append(buffer, static_cast<std::size_t>(n));
        for (auto nl = partial.find('\n'); nl != std::string::npos; nl = partial.find('\n')) {
            std::string line = partial.substr(0, nl);
            partial.erase(0, nl + 1);
            round.trace.push_back(line);
            if (killPending && trigger.afterLine > 0 && worthKillingAfter(line) &&
                ++interesting == trigger.afterLine) {
                std::this_thread::sleep_for(trigger.delay);
                killNow();
            }
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    round.killed = round.killed && WIFSIGNALED(status);
    return round;
}

// Trace lines whose event (the text after the time) is `event`.
int countEvents(const Round& r, const std::string& event) {
    int n = 0;
    for (auto& line : r.trace) {
        auto space = line.find(' ');
        n += space != std::string::npos && line.substr(space + 1) == event;
    }
    return n;
}

class CoinStoreKill : public ::testing::TestWithParam<Shop> {};

TEST_P(CoinStoreKill, NoKillLosesCoinsOrCreditsARewardTwice) {
    const Shop& shop = GetParam();
    ASSERT_TRUE(fs::exists(CHALK_BINARY)) << CHALK_BINARY;
    harness::TempFolder dir;
    const fs::path script = dir.path() / "buy_everything.qa";
    std::ofstream(script) << purchaseScript(shop);
    auto read = [&shop](const fs::path& folder) { return Saved::read(folder, shop.items); };

    std::mt19937 rng(20241223);
    constexpr int kRounds = 32;
    int kills = 0, purchases = 0, credits = 0, chain = 0;
    fs::path settings;
    Saved before;
    // A fast machine finishes some runs before their kill comes: play on (up to four times as many
    // rounds) until a quarter of the planned rounds were really killed.
    for (int round = 0; round < kRounds || (kills < kRounds / 4 && round < 4 * kRounds); ++round) {
        if (round == 0 || before.allBought() || round % 7 == 0) {
            // A fresh install with a few coins.
            settings = dir.path() / ("chain" + std::to_string(++chain));
            eng::SettingsStore(settings).setInt("coin", static_cast<int>(rng() % 130));
            before = read(settings);
        } else if (before.pending == 0 && rng() % 4 == 0) {
            // A credit left pending, as a kill right after a reward scene leaves it.
            eng::SettingsStore(settings).setInt("COINS", 100);
            before = read(settings);
        }
        Trigger trigger;
        if (rng() % 10 < 8) {
            trigger.afterLine = 1 + static_cast<int>(rng() % 14);
            // Mostly within the next write (a sync takes well under a millisecond here), sometimes later.
            trigger.delay = std::chrono::microseconds(rng() % 2 ? rng() % 250 : rng() % 3000);
        } else {
            trigger.delay = std::chrono::microseconds(20000 + rng() % 180000);
        }
        Round r = runAndKill(shop.scene, settings, script, trigger);
        kills += r.killed;
        const Saved after = read(settings);
        SCOPED_TRACE("round " + std::to_string(round) + (r.killed ? ", killed" : ", ran to the end") +
                     ", last line: " + (r.trace.empty() ? std::string("-") : r.trace.back()));

        EXPECT_TRUE(after.reports.empty()) << after.reports.front();
        EXPECT_GE(after.coin, 0);
        EXPECT_TRUE(after.pending == 0 || after.pending == 100) << after.pending;
        for (const Item& item : shop.items) {
            int was = before.items.at(item.key), now = after.items.at(item.key);
            // An item is bought exactly when its price was paid, and stays bought.
            EXPECT_TRUE(now == 0 || now == item.price) << item.key << " = " << now;
            if (was != 0) {
                EXPECT_EQ(now, was) << item.key;
            }
            purchases += was == 0 && now != 0;
        }
        // Coins only come from reward scenes that started in this round; a credit that was written (its
        // line is traced after the write) is never lost.
        const long long gained = after.total() - before.total();
        const int started = countEvents(r, "scene Reward_Video");
        const int written = countEvents(r, "save COINS 100");
        EXPECT_EQ(gained % 100, 0) << "gained " << gained;
        EXPECT_GE(gained, 100LL * written) << "gained " << gained;
        EXPECT_LE(gained, 100LL * started) << "gained " << gained;
        credits += static_cast<int>(gained / 100);
        if (::testing::Test::HasFailure()) break;
        before = after;
    }
    // The rounds did what they are for.
    EXPECT_GE(kills, kRounds / 4);
    EXPECT_GT(purchases, 3);
    EXPECT_GT(credits, 0);

    // A clean start after the last kill folds any pending credit in and keeps everything else.
    const Saved last = read(settings);
    const fs::path shortScript = dir.path() / "look.qa";
    std::ofstream(shortScript) << "wait 0.5\n";
    Round clean = runAndKill(shop.scene, settings, shortScript, Trigger{0, std::chrono::seconds(30)});
    EXPECT_FALSE(clean.killed);
    const Saved folded = read(settings);
    EXPECT_EQ(folded.pending, 0);
    EXPECT_EQ(folded.coin, last.coin + last.pending);
    EXPECT_EQ(folded.items, last.items);
}

INSTANTIATE_TEST_SUITE_P(Shops, CoinStoreKill, ::testing::Values(kNoteBoard, kBouquet), harness::ByName());

}  // namespace
