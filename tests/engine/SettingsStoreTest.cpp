/*
 * Checks the settings store through its public calls and through the bytes, names and file events
 * it leaves in a folder. Most tests let one store write, then open another on the same folder to
 * see what a next run would read. Damaged files are built by hand with an independent checksum, or
 * made by changing a file the store wrote. An inotify watch counts real disk changes, and injected
 * errors stand in for a failing disk. The last test kills a separate writer process at varying
 * moments and checks what it left.
 */
#include "engine/services/SettingsStore.h"

#include "support/FailingFileCalls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef SETTINGS_WRITER_PATH
#error "SETTINGS_WRITER_PATH must name the settings_writer helper executable"
#endif

namespace {

namespace fs = std::filesystem;
using eng::SettingsStore;

// Reads the bytes unchanged, zeros included. A missing file gives an empty string, so tests that
// care about absence ask for existence separately.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE returns from this helper alone: the test is marked failed, but the caller goes
    // on.
    ASSERT_TRUE(out.good()) << path;
}

// Written independently of the store's table-driven version, so a mistake there is not mirrored here.
std::uint32_t referenceCrc32(std::string_view bytes) {
    // CRC-32 in its reflected, bit-by-bit form: start from all ones, feed the lowest bit first and
    // invert at the end. The text "123456789" gives cbf43926.
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // The cast keeps a byte of 0x80 or above from being sign-extended into the upper 24 bits
        // where char is signed.
        c ^= static_cast<unsigned char>(ch);
        // The mask 0u - (c & 1u) is all ones when the bit about to be shifted out is 1 and zero
        // otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Builds a file the way a sound store would, with a correct trailer, around arbitrary entry lines.
// The count in the end line can be overridden to make a file whose only fault is a wrong count.
std::string fileWithValidTrailer(const std::vector<std::string>& entryLines,
                                 std::optional<std::size_t> claimedCount = std::nullopt) {
    // Uses the version 1 header, whose entry lines are bare key=value text. The checksum below
    // covers the header and the entry lines with their newlines, but not the end line.
    std::string body = "chalkstorm-settings 1\n";
    for (const auto& line : entryLines) body += line + "\n";
    // Big enough for the longest end line: 4 characters, up to 20 digits, a space, 8 hex digits, a
    // newline and the terminating zero make 35.
    char trailer[64];
    // The checksum is padded to eight digits, so leading zeros are not lost. With the lines a=1
    // and coin=5 and a claimed count of 3, the line reads "end 3" plus a correct checksum, so the
    // count is the sole fault.
    std::snprintf(trailer, sizeof trailer, "end %zu %08x\n", claimedCount.value_or(entryLines.size()),
                  static_cast<unsigned>(referenceCrc32(body)));
    return body + trailer;
}

// Tells whether a file was written again even when its bytes are the same: a file renamed into
// place brings another inode, and a write in place changes the modification time.
struct FileIdentity {
    ino_t inode = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Widening to 64 bits before multiplying prevents overflow: 2 seconds and 5 nanoseconds become
    // 2000000005.
    return {info.st_ino, std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// Watches the settings folder for anything that changes it, and counts the files renamed onto the
// settings file, which is what one durable write ends with.
class FolderWatch {
public:
    // Non-blocking, because drain reads until nothing is left and would otherwise hang on an empty
    // queue. Counting starts here, so a test builds the watch after its preparatory writes.
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        // The mask leaves out opening and reading, so another store that just reads the folder's
        // files does not count as a change.
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(),
                                      IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                          IN_ATTRIB | IN_CLOSE_WRITE),
                  0);
    }
    ~FolderWatch() { ::close(fd_); }
    // The object owns the descriptor; a copy would close it a second time.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Fetches the pending events first, then returns the total since the watch was made, not since
    // the last call. The comma operator guarantees that order.
    int changes() { return drain(), changes_; }
    int settingsReplaced() { return drain(), replaced_; }

private:
    // Empties the event queue into both counters at once, so asking for one count never loses
    // events for the other.
    void drain() {
        // Aligned for the event struct because the events are read in place from this buffer.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // With the non-blocking descriptor an empty queue makes read return -1, which is the
            // normal way out of the loop.
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++changes_;
                // An event about the folder itself has no name and a length of 0, so the length is
                // tested before the name is used. The name field is padded with zeros, where the
                // string stops.
                if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
                    std::string(event->name) == "settings.txt") {
                    ++replaced_;
                }
                // Events vary in length: the fixed part is 16 bytes, so one with a 16-byte name
                // field moves the position on by 32. Leaving out the name length would land in the
                // middle of a name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
    int changes_ = 0;
    int replaced_ = 0;
};

// Each test gets an empty temporary root. The settings folder below it is named but not created,
// so the first open has to make it, and tests that plant a file first must create the folder
// themselves.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = root_ / "save";
    }
    void TearDown() override {
        std::error_code ec;
        // Removes the root rather than the settings folder, which also clears things tests put
        // beside it. Errors are ignored so that cleanup cannot throw.
        fs::remove_all(root_, ec);
    }

    SettingsStore::ReportFn collectReports() {
        return [this](const std::string& message) { reports_.push_back(message); };
    }
    // Returns the store as a temporary, so it is built directly in the caller's variable and need
    // not be copyable or movable.
    SettingsStore open() { return SettingsStore(folder_, collectReports()); }
    fs::path settingsFile() const { return folder_ / "settings.txt"; }
    fs::path tempFile() const { return folder_ / "settings.txt.tmp"; }
    std::string reportsText() const {
        std::string all;
        for (const auto& r : reports_) all += r + "\n";
        return all;
    }

    // The complete state a store sees on opening the folder, or nothing at all when any report came up.
    std::map<std::string, int> stateOnOpen(const std::vector<std::string>& keys) {
        // Opens a fresh store and closes it on return, so the caller gets what a next run would
        // see, with any reports left in reports_. INT_MIN marks an absent key, so a key saved with
        // that very value would be left out.
        SettingsStore store = open();
        std::map<std::string, int> state;
        for (const auto& key : keys) {
            const int v = store.getInt(key, INT_MIN);
            if (v != INT_MIN) state[key] = v;
        }
        return state;
    }

    fs::path root_;
    fs::path folder_;
    std::vector<std::string> reports_;
};

TEST_F(SettingsStoreTest, MissingKeysReadTheirDefaultAndNothingIsWrittenForReads) {
    SettingsStore store = open();
    EXPECT_EQ(store.getInt("coin", 0), 0);
    EXPECT_EQ(store.getInt("coin", 42), 42);
    // The empty string is an ordinary key here: it reads its default like any other missing one.
    EXPECT_EQ(store.getInt("", -7), -7);
    EXPECT_TRUE(fs::is_directory(folder_)) << "the folder is created when missing";
    EXPECT_FALSE(fs::exists(settingsFile())) << "reading alone must not create the file";
    EXPECT_EQ(store.file(), settingsFile());
    EXPECT_TRUE(store.lastWriteOk());
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

TEST_F(SettingsStoreTest, ValuesSurviveIntoTheNextRunExactly) {
    // Includes both ends of the int range, a negative number and a zero, the values most easily
    // lost in a conversion to text and back.
    const std::vector<std::pair<std::string, int>> saved = {{"coin", 100},    {"COINS", 0},     {"level", 6},
                                                            {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -1}};
    {
        SettingsStore store = open();
        for (const auto& [key, value] : saved) store.setInt(key, value);
        EXPECT_TRUE(store.lastWriteOk());
    }
    SettingsStore reopened = open();
    // 12345 is none of the saved values, so a key that went missing cannot pass by chance.
    for (const auto& [key, value] : saved) EXPECT_EQ(reopened.getInt(key, 12345), value) << key;
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

TEST_F(SettingsStoreTest, KeysDifferingOnlyInCaseAreSeparate) {
    {
        SettingsStore store = open();
        store.setInt("coin", 250);
        store.setInt("COINS", 100);
        // Asked while the store is still open as well as after reopening, so both the lookup in
        // memory and the file must keep the case apart.
        EXPECT_EQ(store.getInt("Coin", -1), -1);
        EXPECT_EQ(store.getInt("coins", -1), -1);
    }
    SettingsStore reopened = open();
    EXPECT_EQ(reopened.getInt("coin", 0), 250);
    EXPECT_EQ(reopened.getInt("COINS", 0), 100);
    EXPECT_EQ(reopened.getInt("COIN", -1), -1);
}

TEST_F(SettingsStoreTest, KeysThatLookLikeTheFileFormatCannotCorruptIt) {
    using namespace std::string_literals;
    // The s suffix makes real strings with a known length. Without it "nul\0byte" would end at its
    // zero and be the key "nul".
    const std::vector<std::string> keys = {
        ""s,
        "="s,
        "a=b"s,
        "=5"s,
        "line\nbreak"s,
        "\n"s,
        "cr\rlf\n"s,
        "tab\tkey"s,
        "%"s,
        "%41"s,
        "%%3D"s,
        "nul\0byte"s,
        "\x7f\x01"s,
        "  spaced  "s,
        "end 0 00000000"s,
        "chalkstorm-settings 1"s,
        "ключ"s,
        "\xff\xfe"s,
    };
    {
        SettingsStore store = open();
        // Values start at 1, so the default of 0 used when reading back always means a missing
        // key.
        for (std::size_t i = 0; i < keys.size(); ++i) store.setInt(keys[i], static_cast<int>(i) + 1);
        EXPECT_TRUE(store.lastWriteOk());
    }
    const std::string text = readFile(settingsFile());
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // The 18 keys must give 20 newlines. A newline inside a key that was written unescaped would
    // add one more.
    EXPECT_EQ(lines, static_cast<long>(keys.size()) + 2) << "one line per key plus header and end line:\n"
                                                         << text;
    SettingsStore reopened = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(reopened.getInt(keys[i], 0), static_cast<int>(i) + 1) << "key #" << i;
    }
    // These are the pieces that "a=b" and "line\nbreak" would leave behind if the reader split
    // them at the equals sign or the newline.
    EXPECT_EQ(reopened.getInt("a", 0), 0);
    EXPECT_EQ(reopened.getInt("line", 0), 0);
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

TEST_F(SettingsStoreTest, WriteThatChangesNothingTouchesNoDisk) {
    SettingsStore store = open();
    store.setInt("coin", 5);
    store.setInt("level", 2);
    int observed = 0;
    store.setSaveObserver([&](const std::string&, int, bool) { ++observed; });
    // Taken after both values are saved, so any later difference comes from the repeated writes
    // below.
    const FileIdentity before = identityOf(settingsFile());
    FolderWatch watch(folder_);

    store.setInt("coin", 5);
    store.setInt("level", 2);
    {
        // A group that changes nothing must not write when it ends either.
        SettingsStore::Group same(store);
        store.setInt("coin", 5);
    }
    EXPECT_EQ(store.getInt("coin", 0), 5);

    // Checked in three ways: no event in the folder, the same inode and time, and no call to the
    // observer.
    EXPECT_EQ(watch.changes(), 0);
    EXPECT_EQ(identityOf(settingsFile()), before);
    EXPECT_EQ(observed, 0);

    store.setInt("coin", 6);  // proves the watch sees a real write
    EXPECT_EQ(watch.settingsReplaced(), 1);
    EXPECT_NE(identityOf(settingsFile()), before);
    EXPECT_EQ(observed, 1);
}

TEST_F(SettingsStoreTest, ObserverHearsEveryChangeIncludingNewKeysWithDefaultLookingValues) {
    SettingsStore store = open();
    std::vector<std::pair<std::string, int>> heard;
    store.setSaveObserver(
        [&](const std::string& key, int value, bool saved) { heard.emplace_back(key, saved ? value : -1); });
    store.setInt("COINS", 0);  // absent before: a new key counts even though it reads the same
    store.setInt("COINS", 0);
    store.setInt("coin", 100);
    store.setInt("coin", 90);
    store.setInt("coin", 90);
    const std::vector<std::pair<std::string, int>> expected = {{"COINS", 0}, {"coin", 100}, {"coin", 90}};
    // Five calls give three notices: the repeated 0 and the repeated 90 change nothing.
    EXPECT_EQ(heard, expected);
    // Opened while the first store is still alive, so the value must have been saved by setInt
    // itself and not on closing.
    SettingsStore reopened = open();
    EXPECT_EQ(reopened.getInt("COINS", 77), 0) << "the new key was saved, not just announced";
}

TEST_F(SettingsStoreTest, GroupBecomesOneWriteAndTheObserverHearsEachKeyOnceItIsOnDisk) {
    SettingsStore store = open();
    // Saved before the observer and the watch exist, so neither counts it.
    store.setInt("coin", 200);
    std::vector<std::string> heard;
    store.setSaveObserver([&](const std::string& key, int, bool) { heard.push_back(key); });
    FolderWatch watch(folder_);
    {
        SettingsStore::Group purchase(store);
        store.setInt("coin", 150);
        store.setInt("note1", 50);
        store.setInt("coin", 150);
        EXPECT_TRUE(heard.empty()) << "a save is heard once it is on disk, not before";
        EXPECT_EQ(store.getInt("note1", 0), 50) << "the group's own writes are visible at once";
        // Asked before the next check opens a second store on the folder, so nothing but the group
        // could have caused an event.
        EXPECT_EQ(watch.changes(), 0) << "nothing reaches the disk before the group ends";
        EXPECT_EQ(stateOnOpen({"coin", "note1"}), (std::map<std::string, int>{{"coin", 200}}));
    }
    // Counts renames onto the settings file rather than all events, since a single durable write
    // causes several events.
    EXPECT_EQ(watch.settingsReplaced(), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"coin", "note1"})) << "each key once, in the order written";
    EXPECT_EQ(stateOnOpen({"coin", "note1"}), (std::map<std::string, int>{{"coin", 150}, {"note1", 50}}));
}

TEST_F(SettingsStoreTest, NestedGroupsWriteOnceWhenTheOutermostEnds) {
    SettingsStore store = open();
    FolderWatch watch(folder_);
    {
        SettingsStore::Group outer(store);
        store.setInt("DAY", 1);
        {
            SettingsStore::Group inner(store);
            store.setInt("ARRVAL", 1);
        }
        // The inner group has ended but the outer one is still open, so ARRVAL has to wait along
        // with DAY.
        EXPECT_EQ(watch.changes(), 0) << "an inner group ending must not write";
        store.setInt("DBCOUNT", 0);
    }
    EXPECT_EQ(watch.settingsReplaced(), 1);
    EXPECT_EQ(stateOnOpen({"DAY", "ARRVAL", "DBCOUNT"}),
              (std::map<std::string, int>{{"DAY", 1}, {"ARRVAL", 1}, {"DBCOUNT", 0}}));
}

struct DamagedCase {
    const char* name;
    // A std::string rather than a C string, so contents may hold zero bytes.
    std::string contents;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFileTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

// Entry lines in these files carry no checksum of their own, so one fault anywhere leaves nothing
// that can be vouched for and all keys read their defaults. The files damaged in places elsewhere
// in these tests keep the lines that check out.
TEST_P(DamagedFileTest, IsMovedAsideReportedOnceAndTheStoreStartsFromDefaults) {
    const std::string& contents = GetParam().contents;
    fs::create_directories(folder_);
    writeFile(settingsFile(), contents);
    {
        SettingsStore store = open();
        EXPECT_EQ(store.getInt("coin", -1), -1);
        // The keys a and coin are the ones that appear in the table's files, so a value read from
        // a rejected file would show up here.
        EXPECT_EQ(store.getInt("a", -1), -1);
        ASSERT_EQ(reports_.size(), 1u) << reportsText();
        EXPECT_NE(reports_[0].find("damaged"), std::string::npos) << reports_[0];
        EXPECT_EQ(readFile(folder_ / "settings.txt.damaged-1"), contents) << "kept byte for byte";
        // The damaged file has been moved, and since nothing was kept from it, no new file appears
        // before the first setInt.
        EXPECT_FALSE(fs::exists(settingsFile()));
        store.setInt("coin", 30);
        EXPECT_TRUE(store.lastWriteOk());
    }
    reports_.clear();
    // The key a must still be absent: the new file holds what was written after the damage and
    // nothing from before it.
    EXPECT_EQ(stateOnOpen({"coin", "a"}), (std::map<std::string, int>{{"coin", 30}}));
    EXPECT_TRUE(reports_.empty()) << "the fresh file is sound: " << reportsText();
}

// A sound header and two sound entries but no end line. On its own it is the missing-end-line
// case; with a count of 2 and a wrong checksum added, the checksum is the sole fault.
const std::string kGoodBody = "chalkstorm-settings 1\na=1\ncoin=5\n";

// The cases built with fileWithValidTrailer have a correct checksum, so they can be rejected only
// for the fault they are named after. ValueTooLarge is one more than INT_MAX. Binary states its
// length of 12 because the text starts with a zero byte and would otherwise become an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Corruptions, DamagedFileTest,
    ::testing::Values(DamagedCase{"Empty", ""},
                      DamagedCase{"Binary", std::string("\x00\x01\xff garbage\n", 12)},
                      DamagedCase{"HeaderOnly", "chalkstorm-settings 1\n"},
                      DamagedCase{"OtherVersion", "chalkstorm-settings 2\nend 0 00000000\n"},
                      DamagedCase{"NoEndLine", kGoodBody},
                      DamagedCase{"WrongChecksum", kGoodBody + "end 2 00000000\n"},
                      DamagedCase{"ShortChecksum", "chalkstorm-settings 1\nend 0 0\n"},
                      DamagedCase{"CountMismatch", fileWithValidTrailer({"a=1", "coin=5"}, 3)},
                      DamagedCase{"NoEquals", fileWithValidTrailer({"a=1", "coin"})},
                      DamagedCase{"ValueNotANumber", fileWithValidTrailer({"a=1", "coin=five"})},
                      DamagedCase{"ValueEmpty", fileWithValidTrailer({"a="})},
                      DamagedCase{"ValueTooLarge", fileWithValidTrailer({"coin=2147483648"})},
                      DamagedCase{"ValueWithPlus", fileWithValidTrailer({"coin=+5"})},
                      DamagedCase{"DuplicateKey", fileWithValidTrailer({"coin=5", "coin=6"})},
                      DamagedCase{"RawControlByteInKey", fileWithValidTrailer({"co\tin=5"})},
                      DamagedCase{"BrokenEscape", fileWithValidTrailer({"co%4=5"})},
                      DamagedCase{"BytesAfterEndLine", fileWithValidTrailer({"a=1"}) + "coin=5\n"},
                      DamagedCase{"NoFinalNewline",
                                  [] {
                                      std::string text = fileWithValidTrailer({"a=1"});
                                      // Drops the last newline alone; the count and checksum in
                                      // the end line are still right.
                                      text.pop_back();
                                      return text;
                                  }()}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, TheFileWithAValidTrailerIsReadSoTheDamageCasesAreRealDamage) {
    fs::create_directories(folder_);
    // The control for the table above: the same helper must give a file the store accepts, or
    // those cases could be rejected for a trailer that was never valid. The escape %3D stands for
    // an equals sign, so the third key is "co=in".
    writeFile(settingsFile(), fileWithValidTrailer({"a=1", "coin=5", "co%3Din=7"}));
    EXPECT_EQ(stateOnOpen({"a", "coin", "co=in"}),
              (std::map<std::string, int>{{"a", 1}, {"coin", 5}, {"co=in", 7}}));
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

TEST_F(SettingsStoreTest, EachDamagedFileIsKeptUnderItsOwnName) {
    fs::create_directories(folder_);
    writeFile(settingsFile(), "first");
    { SettingsStore store = open(); }
    // The first damaged file was moved away, so this writes a new one at the same name and the
    // store has to pick the next free number.
    writeFile(settingsFile(), "second");
    { SettingsStore store = open(); }
    EXPECT_EQ(readFile(folder_ / "settings.txt.damaged-1"), "first");
    EXPECT_EQ(readFile(folder_ / "settings.txt.damaged-2"), "second");
    EXPECT_EQ(reports_.size(), 2u) << reportsText();
}

// Each entry line carries its own checksum: a garbled byte costs at most the key of its line (none in
// the end line), never gives a wrong value, and the damaged original is kept aside. The keys are
// written one by one: a group's members stand or fall together (the test after this one).
TEST_F(SettingsStoreTest, AnySingleGarbledByteLosesAtMostTheKeyOfItsLine) {
    const std::map<std::string, int> good = {{"coin", 1234}, {"note1", 50}, {"level", 3}};
    {
        SettingsStore store = open();
        for (const auto& [k, v] : good) store.setInt(k, v);
    }
    const std::string goodBytes = readFile(settingsFile());
    for (std::size_t at = 0; at < goodBytes.size(); ++at) {
        // The three masks change a neighbouring character, the case of a letter and the top bit.
        // With 0x20 the c of coin becomes C, which would be another valid key if the line's
        // checksum did not cover the key.
        for (unsigned char flip : {0x01, 0x20, 0x80}) {
            std::string bad = goodBytes;
            bad[at] = static_cast<char>(bad[at] ^ flip);
            writeFile(settingsFile(), bad);
            reports_.clear();
            const auto seen = stateOnOpen({"coin", "note1", "level"});
            // Checks values first: a key may be missing, but one that is present must have the
            // value that was saved.
            for (const auto& [k, v] : seen) EXPECT_EQ(good.at(k), v) << "byte " << at << " xor " << int(flip);
            EXPECT_GE(seen.size(), good.size() - 1) << "byte " << at << " xor " << int(flip);
            // rfind gives the newline before the end line. That byte still belongs to the last
            // entry, so the stricter check starts one byte after it.
            if (at > goodBytes.rfind("\nend ")) {
                EXPECT_EQ(seen, good) << "the end line holds no key: byte " << at;
            }
            EXPECT_EQ(reports_.size(), 1u) << "byte " << at;
            EXPECT_EQ(readFile(folder_ / "settings.txt.damaged-1"), bad) << "byte " << at;
            // Frees the name, so the next round's original is again damaged-1 and the number of
            // copies does not grow.
            fs::remove(folder_ / "settings.txt.damaged-1");
        }
    }
}

// A purchase (balance and item) written together, beside keys written alone: whatever one damage does
// to the file (a flipped bit, a cut, a block of zeros, anywhere), the purchase shows whole or not at
// all, and a key written alone is lost only when its own line is hit.
TEST_F(SettingsStoreTest, AGroupShowsWholeOrNotAtAllAfterAnySingleDamage) {
    const std::map<std::string, int> purchase = {{"coin", 940}, {"note1", 60}};
    const std::map<std::string, int> alone = {{"level", 3}, {"DAY", 2}};
    {
        SettingsStore store = open();
        for (const auto& [k, v] : alone) store.setInt(k, v);
        // Declared after the store, so it ends first and saves both keys together while the store
        // still exists.
        SettingsStore::Group g(store);
        for (const auto& [k, v] : purchase) store.setInt(k, v);
    }
    const std::string good = readFile(settingsFile());
    std::vector<std::pair<std::string, std::string>> damages;
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x04);
        damages.emplace_back("bit 2 of byte " + std::to_string(at), flipped);
        // A cut at 0 gives an empty file, the extreme case of a truncation.
        damages.emplace_back("cut at " + std::to_string(at), good.substr(0, at));
        std::string zeroed = good;
        // The block is shortened near the end so that the file keeps its length: with 5 bytes
        // left, 5 zeros are written.
        zeroed.replace(at, std::min<std::size_t>(16, good.size() - at),
                       std::min<std::size_t>(16, good.size() - at), '\0');
        damages.emplace_back("16 zeros at " + std::to_string(at), zeroed);
    }
    int purchasesKept = 0;
    for (const auto& [name, bad] : damages) {
        writeFile(settingsFile(), bad);
        const auto seen = stateOnOpen({"coin", "note1", "level", "DAY"});
        const int members = static_cast<int>(seen.count("coin") + seen.count("note1"));
        // One member without the other would mean a balance paid without the item, or an item
        // without the payment.
        EXPECT_TRUE(members == 0 || members == 2) << name;
        for (const auto& [k, v] : seen)
            EXPECT_EQ(purchase.contains(k) ? purchase.at(k) : alone.at(k), v) << name;
        if (members == 2) ++purchasesKept;
        fs::remove(folder_ / "settings.txt.damaged-1");
    }
    // Guards against passing the test by dropping the purchase whenever anything is damaged: more
    // than half of the damages must leave it whole.
    EXPECT_GT(purchasesKept, static_cast<int>(damages.size()) / 2) << "most damages miss the purchase";
}

// A crash while the new file is written leaves a partial temporary file next to the intact old one; a
// real file cut short (our writes never leave one, other programs or a failing disk may) keeps the lines
// that check out, and the group they were written in shows whole or not at all. Either way the next run
// must see one complete state, never half of each.
TEST_F(SettingsStoreTest, WriteTornAtEveryByteGivesOneCompleteStateNeverAMix) {
    const std::vector<std::string> keys = {"coin", "note1", "COINS"};
    const std::map<std::string, int> oldState = {{"coin", 200}, {"COINS", 100}};
    // Differs from the old state in all three keys, so a state mixed from both files equals
    // neither and is caught.
    const std::map<std::string, int> newState = {{"coin", 150}, {"note1", 50}, {"COINS", 0}};
    {
        SettingsStore store = open();
        SettingsStore::Group g(store);
        for (const auto& [k, v] : oldState) store.setInt(k, v);
    }
    const std::string oldBytes = readFile(settingsFile());
    {
        SettingsStore store = open();
        SettingsStore::Group g(store);
        for (const auto& [k, v] : newState) store.setInt(k, v);
    }
    const std::string newBytes = readFile(settingsFile());
    ASSERT_NE(oldBytes, newBytes);

    // Runs up to and including the full length, so the last round has a complete temporary file
    // first and an undamaged real file after it.
    for (std::size_t cut = 0; cut <= newBytes.size(); ++cut) {
        const std::string torn = newBytes.substr(0, cut);

        writeFile(settingsFile(), oldBytes);
        writeFile(tempFile(), torn);
        reports_.clear();
        // The old state is expected even when the temporary file is complete, because a save
        // counts only once it has been renamed into place.
        EXPECT_EQ(stateOnOpen(keys), oldState) << "temporary file cut at " << cut;
        EXPECT_TRUE(reports_.empty()) << reportsText();
        EXPECT_FALSE(fs::exists(tempFile())) << "the leftover is cleaned up";

        writeFile(settingsFile(), torn);
        reports_.clear();
        const auto seen = stateOnOpen(keys);
        if (cut == newBytes.size()) {
            EXPECT_EQ(seen, newState);
            EXPECT_TRUE(reports_.empty()) << reportsText();
        } else {
            // Cut inside its end line, every entry line is whole and checks out on its own.
            EXPECT_TRUE(seen.empty() || seen == newState) << "real file cut at " << cut;
            EXPECT_EQ(reports_.size(), 1u) << "cut at " << cut;
            fs::remove(folder_ / "settings.txt.damaged-1");
        }
    }
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedKeepsTheValueAndLeavesTheOldFileIntact) {
    testing_support::FailingFileCalls disk;
    SettingsStore store(folder_, collectReports(), disk);
    store.setInt("coin", 100);
    const std::string goodBytes = readFile(settingsFile());
    // Set after the first save, so a good file exists for the failed write to spoil. The store has
    // to meet this change although it was built before it.
    disk.fail = [](const std::string& call, const fs::path&) { return call == "write" ? ENOSPC : 0; };
    reports_.clear();
    std::vector<std::string> heard;
    store.setSaveObserver([&](const std::string& key, int value, bool saved) {
        heard.push_back((saved ? "save " : "save-failed ") + key + " " + std::to_string(value));
    });

    store.setInt("coin", 40);

    EXPECT_FALSE(store.lastWriteOk());
    ASSERT_EQ(reports_.size(), 1u) << reportsText();
    EXPECT_NE(reports_[0].find("not saved"), std::string::npos) << reports_[0];
    EXPECT_EQ(store.getInt("coin", 0), 40) << "the game goes on with the new value";
    EXPECT_EQ(heard, (std::vector<std::string>{"save-failed coin 40"}));
    EXPECT_EQ(readFile(settingsFile()), goodBytes);
    EXPECT_FALSE(fs::exists(tempFile())) << "the half-written temporary file is removed";
    {
        std::vector<std::string> otherReports;
        // A second store with its own report list reads the folder while the first still holds the
        // unsaved 40, and must see the last durable value, 100.
        SettingsStore other(folder_, [&](const std::string& m) { otherReports.push_back(m); });
        EXPECT_EQ(other.getInt("coin", 0), 100);
        EXPECT_TRUE(otherReports.empty());
    }

    // The disk works again from here. The next write is to another key, so coin can reach the file
    // only if the store remembers that it is still owed.
    disk.fail = [](const std::string&, const fs::path&) { return 0; };
    store.setInt("note1", 50);
    EXPECT_TRUE(store.lastWriteOk());
    EXPECT_EQ(heard, (std::vector<std::string>{"save-failed coin 40", "save coin 40", "save note1 50"}))
        << "the value that failed is saved (and said so) with the next write";
    EXPECT_EQ(stateOnOpen({"coin", "note1"}), (std::map<std::string, int>{{"coin", 40}, {"note1", 50}}))
        << "the next write saves the earlier value too";
}

TEST_F(SettingsStoreTest, ValueWhoseWriteFailedIsSavedWhenTheStoreCloses) {
    testing_support::FailingFileCalls disk;
    {
        SettingsStore store(folder_, collectReports(), disk);
        // Fails at the sync, after the data has been written: bytes not known to be durable must
        // not count as saved.
        disk.fail = [](const std::string& call, const fs::path&) { return call == "sync" ? EIO : 0; };
        store.setInt("coin", 70);
        EXPECT_FALSE(store.lastWriteOk());
        // The fault is lifted without another setInt, so the value can be saved only as the store
        // closes at the brace below.
        disk.fail = [](const std::string&, const fs::path&) { return 0; };
    }
    reports_.clear();
    EXPECT_EQ(stateOnOpen({"coin"}), (std::map<std::string, int>{{"coin", 70}}));
}

TEST_F(SettingsStoreTest, UnusableFolderIsReportedAndTheGameGoesOn) {
    // A regular file in the middle of the path makes creating the folder fail whoever runs the
    // test, which permission bits would not do for root.
    writeFile(root_ / "plain-file", "x");
    SettingsStore store(root_ / "plain-file" / "save", collectReports());
    EXPECT_EQ(reports_.size(), 1u) << reportsText();
    EXPECT_EQ(store.getInt("coin", 3), 3);
    store.setInt("coin", 9);
    EXPECT_FALSE(store.lastWriteOk());
    EXPECT_EQ(store.getInt("coin", 0), 9);
    // One report for the folder at opening and one more for the write that failed.
    EXPECT_EQ(reports_.size(), 2u) << reportsText();
}

// What one killed run left to compare: the last number the writer printed, and the raw status from
// waitpid, to be taken apart with the W macros.
struct WriterRun {
    int lastAcknowledged = -1;  // -1: the writer announced nothing
    int status = 0;
};

// Starts the writer, waits until its first grouped write is durable, lets it run a little longer and
// kills it without warning.
WriterRun runWriterAndKill(const fs::path& folder, std::chrono::microseconds runFor) {
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    // The child asks to be killed if its parent dies, sends its standard output into the pipe and
    // becomes the writer. If it cannot be started it exits with 127, which the caller sees as an
    // exit that was not a kill.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(SETTINGS_WRITER_PATH, "settings_writer", folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Waits up to ten seconds for the first output, so the kill cannot come before one write is
    // durable. A writer that dies early also ends the wait, and its status then gives it away.
    pollfd ready{pipeFds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 10000), 1) << "the writer never finished a write";
    ::usleep(static_cast<useconds_t>(runFor.count()));
    ::kill(pid, SIGKILL);
    WriterRun run;
    ::waitpid(pid, &run.status, 0);
    std::string out;
    char buffer[4096];
    // Reads what the pipe still holds after the kill. The parent closed its own writing end
    // earlier; otherwise the read would wait forever instead of reporting the end.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    std::istringstream lines(out);
    // Each number replaces the one before it, so the last one printed remains, or -1 if there was
    // none.
    for (int n; lines >> n;) run.lastAcknowledged = n;
    return run;
}

TEST_F(SettingsStoreTest, KilledWriterNeverLeavesAHalfDonePurchaseOrLosesADurableOne) {
    // The fixed seed gives the same sequence of delays on each run; where in a write each kill
    // lands still depends on timing.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> runMicros(0, 8000);
    constexpr int kRounds = 30;
    int killsDuringAWrite = 0;
    // Carries the saved item from one round to the next, as the writer goes on in the same folder.
    int item = 0;
    for (int round = 0; round < kRounds; ++round) {
        const WriterRun run = runWriterAndKill(folder_, std::chrono::microseconds(runMicros(random)));
        // Accepts nothing but death by the kill signal, so a writer that failed or finished by
        // itself does not count as a round.
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "round " << round << ": the writer stopped on its own, status " << run.status;
        // The writer must have got beyond the item found last time, which shows that it picked up
        // the saved state and made progress.
        ASSERT_GT(run.lastAcknowledged, item) << "round " << round;
        // Looked at before the store is opened, because opening removes a leftover temporary file.
        if (fs::exists(tempFile())) ++killsDuringAWrite;

        reports_.clear();
        SettingsStore store = open();
        EXPECT_TRUE(reports_.empty()) << "round " << round << ": " << reportsText();
        item = store.getInt("item", -1);
        // One more than announced is allowed: the kill can fall after a write became durable and
        // before its number was printed. One less would be a lost purchase.
        EXPECT_TRUE(item == run.lastAcknowledged || item == run.lastAcknowledged + 1)
            << "round " << round << ": saved item " << item << ", last durable " << run.lastAcknowledged;
        // Each item costs 10 of the 1000 coins, so item 7 must go with 930. Any other balance
        // means one key was saved without the other.
        ASSERT_EQ(store.getInt("coin", -1), 1000 - 10 * item) << "round " << round << ": half a purchase";
        // The 200 extra keys must be whole as well, for instance filler3 with 21, so a file that
        // lost unrelated lines fails too.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(store.getInt("filler" + std::to_string(i), -1), i * 7);
        EXPECT_FALSE(fs::exists(tempFile()));
    }
    // Recorded but not checked, since how many kills fall within a write depends on timing. A
    // count of 0 would mean that no round left a temporary file behind.
    RecordProperty("kills_during_a_write", killsDuringAWrite);
    std::printf("[          ] %d of %d kills left a temporary file behind\n", killsDuringAWrite, kRounds);
}

}  // namespace
