// What the settings store does with a file it cannot read, a file that is damaged in places, and
// things other than its own files sitting at its names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "support/FailingFileCalls.h"

namespace {

namespace fs = std::filesystem;
using eng::SettingsStore;
using testing_support::FailingFileCalls;

// Reads raw bytes through stream buffer iterators, so whitespace and zero bytes come through
// unchanged. A path that cannot be opened yields an empty string, which makes a comparison with
// non-empty expected bytes fail.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file with exactly these bytes, embedded zeros included, because the length
// comes from the view. The stream closes on return, so a store built next sees them all.
void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The map iterates in byte order, capitals first: DAY, coin, level, note1. SetUp saves in that
// order, and the damage cases that cut or zero the file from level onwards expect DAY and coin to
// stand before it.
const std::map<std::string, int> kProgress = {{"coin", 340}, {"level", 4}, {"note1", 50}, {"DAY", 3}};

// Gives each test its own temporary folder holding a sound settings file with kProgress in it. The
// store that wrote it is already closed when the test body starts, so any store a test opens acts
// as the next session.
class SettingsRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings-recovery-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string's own buffer, so the real folder
        // name can be taken from pattern only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Written one by one: a damaged line costs its own key only (a group's members go together).
        SettingsStore store(folder_, [](const std::string&) {});
        for (const auto& [k, v] : kProgress) store.setInt(k, v);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(folder_, ec);
    }
    fs::path file() const { return folder_ / "settings.txt"; }
    // The callback appends to the fixture's list, so reports outlive the store that made them.
    // Stores opened one after another share that list; a test that wants the reports of just the
    // later one clears it in between.
    SettingsStore::ReportFn collect() {
        return [this](const std::string& m) { reports_.push_back(m); };
    }
    // Asks for each kProgress key with INT_MIN as the default and leaves the key out when that
    // comes back. A lost coin therefore gives a map without coin, not one with a made-up value.
    // This works because no value in kProgress is INT_MIN.
    std::map<std::string, int> stateOf(const SettingsStore& store) const {
        std::map<std::string, int> state;
        for (const auto& [k, v] : kProgress)
            if (int seen = store.getInt(k, INT_MIN); seen != INT_MIN) state[k] = seen;
        return state;
    }
    std::string reportsText() const {
        std::string all;
        for (const auto& r : reports_) all += r + "\n";
        return all;
    }

    fs::path folder_;
    std::vector<std::string> reports_;
};

// One fault on the reading side: call is matched against the name the hook is given, and error is
// the errno the hook then returns. The hooks return 0 for calls that are to go through.
struct ReadFault {
    const char* name;
    const char* call;
    int error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const ReadFault& f, std::ostream* os) {
    *os << f.name;
}

class TransientReadErrorTest : public SettingsRecoveryTest,
                               public ::testing::WithParamInterface<ReadFault> {};

TEST_P(TransientReadErrorTest, OneFailedCallIsRetriedAndNothingIsLost) {
    FailingFileCalls disk;
    int failures = 0;
    // Fails the first matching call and lets later ones through, so the store meets the error once
    // and succeeds if it tries again.
    disk.fail = [&](const std::string& call, const fs::path&) {
        if (call != GetParam().call || failures > 0) return 0;
        ++failures;
        return GetParam().error;
    };
    SettingsStore store(folder_, collect(), disk);
    // Proves that the fault was really met. Without this check a misspelled call name in the table
    // would let the test pass with nothing injected.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(stateOf(store), kProgress);
    EXPECT_EQ(store.opening(), SettingsStore::Opening::Sound);
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

TEST_P(TransientReadErrorTest, AnErrorThatStaysRunsTheSessionFromMemoryAndNeverWritesOverTheFile) {
    const std::string before = readFile(file());
    FailingFileCalls disk;
    // The lambda needs no capture because GetParam is a static member. It fails the named call
    // each time, so trying again cannot help.
    disk.fail = [](const std::string& call, const fs::path&) {
        return call == GetParam().call ? GetParam().error : 0;
    };
    {
        SettingsStore store(folder_, collect(), disk);
        EXPECT_EQ(store.opening(), SettingsStore::Opening::Unreadable);
        EXPECT_TRUE(store.fromMemoryOnly());
        EXPECT_EQ(store.openingNote(), "unreadable from-memory");
        // The default of 100 differs from the saved 340, so a value leaking out of the unreadable
        // file would show.
        EXPECT_EQ(store.getInt("coin", 100), 100) << "the session starts from defaults";
        std::vector<bool> heard;
        store.setSaveObserver([&](const std::string&, int, bool saved) { heard.push_back(saved); });
        store.setInt("coin", 150);
        // A second write with a new value gives the store a second chance to report, which the
        // limit on the number of reports below depends on.
        store.setInt("coin", 170);
        EXPECT_EQ(store.getInt("coin", 0), 170) << "and goes on in memory";
        EXPECT_FALSE(store.lastWriteOk());
        EXPECT_EQ(heard, (std::vector<bool>{false, false})) << "no write is announced as saved";
    }
    // Compared after the store has closed, so whatever it tries on closing is covered as well as
    // the two writes.
    EXPECT_EQ(readFile(file()), before) << "the progress on disk is untouched";
    EXPECT_FALSE(fs::exists(folder_ / "settings.txt.damaged-1")) << "an unreadable file is not damaged";
    // An assertion that ends the test here, because the next check indexes the first report.
    ASSERT_GE(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("cannot be read"), std::string::npos) << reports_[0];
    EXPECT_LE(reports_.size(), 2u) << "said once, not at every write: " << reportsText();
    // Opened without the failing calls, so it reads the disk as it really is.
    SettingsStore later(folder_, [](const std::string&) {});
    EXPECT_EQ(stateOf(later), kProgress) << "the next session reads everything again";
}

// Covers the three reading steps: opening, asking for the status and reading. ENOENT is left out
// because it means an absent file rather than an unreadable one; the next test handles it and
// expects Fresh. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, TransientReadErrorTest,
                         ::testing::Values(ReadFault{"TooManyOpenFiles", "open", EMFILE},
                                           ReadFault{"PermissionDenied", "open", EACCES},
                                           ReadFault{"StatusFails", "describe", EIO},
                                           ReadFault{"ReadFails", "read", EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first open says "no such file" although the progress is there: the first write must not rename
// a fresh file over it, and the next start still finds all of it.
TEST_F(SettingsRecoveryTest, ASpuriousNoSuchFileAtTheStartNeverReplacesTheProgress) {
    const std::string before = readFile(file());
    FailingFileCalls disk;
    int opens = 0;
    disk.fail = [&](const std::string& call, const fs::path& path) {
        // The counter moves only when the call and the path both match, thanks to short-circuit
        // evaluation. The first open of the settings file gets ENOENT, and later opens of it reach
        // the real file.
        return call == "open" && path == file() && opens++ == 0 ? ENOENT : 0;
    };
    {
        SettingsStore store(folder_, collect(), disk);
        // At this point the store cannot tell this from a new install; the difference has to come
        // out at the first write.
        EXPECT_EQ(store.opening(), SettingsStore::Opening::Fresh);
        store.setInt("coin", 100);
        EXPECT_FALSE(store.lastWriteOk());
        EXPECT_TRUE(store.fromMemoryOnly());
        EXPECT_EQ(store.getInt("coin", 0), 100) << "the session goes on in memory";
        // A write to another key after the first was refused must not reach the disk either; the
        // byte comparison below covers both.
        store.setInt("level", 2);
    }
    EXPECT_EQ(readFile(file()), before);
    ASSERT_FALSE(reports_.empty());
    EXPECT_NE(reports_[0].find("was never read"), std::string::npos) << reportsText();
    SettingsStore later(folder_, [](const std::string&) {});
    EXPECT_EQ(stateOf(later), kProgress);
}

TEST_F(SettingsRecoveryTest, AFreshInstallLooksOnceMoreAndThenSavesAsUsual) {
    // Removes the file SetUp made, so the absence is real. The store starts as in the previous
    // test, but here its first write has to succeed.
    fs::remove(file());
    {
        SettingsStore store(folder_, collect());
        store.setInt("coin", 100);
        EXPECT_TRUE(store.lastWriteOk()) << reportsText();
        store.setInt("coin", 150);
    }
    SettingsStore later(folder_, collect());
    EXPECT_EQ(later.getInt("coin", 0), 150);
    // Both stores report into the same list, so this covers the first session and the reopening.
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

TEST_F(SettingsRecoveryTest, AFifoInPlaceOfTheFileDoesNotHangAndIsLeftAlone) {
    fs::remove(file());
    // A plain open of a FIFO for reading blocks until some process opens it for writing, and none
    // does here. A store that opened it that way would never return from its constructor.
    ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);
    SettingsStore store(folder_, collect());
    EXPECT_EQ(store.opening(), SettingsStore::Opening::Unreadable);
    store.setInt("coin", 5);
    // symlink_status looks at the name without opening it. A store that renamed a new file onto
    // the name would turn the type into a regular file.
    EXPECT_EQ(fs::symlink_status(file()).type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(folder_ / "settings.txt.damaged-1"));
}

TEST_F(SettingsRecoveryTest, AFolderAtTheTemporaryNameIsSteppedAround) {
    // The inner folder makes the one at the temporary name non-empty, so a plain remove cannot
    // clear it, and a folder cannot be opened for writing. The save has to succeed without using
    // that name.
    fs::create_directories(folder_ / "settings.txt.tmp" / "inside");
    {
        SettingsStore store(folder_, collect());
        store.setInt("coin", 360);
        EXPECT_TRUE(store.lastWriteOk()) << reportsText();
    }
    SettingsStore later(folder_, collect());
    EXPECT_EQ(later.getInt("coin", 0), 360);
    EXPECT_TRUE(fs::exists(folder_ / "settings.txt.tmp" / "inside")) << "what sat there is left alone";
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

// The file as the store writes it, changed the way files get damaged; what must be kept of it.
struct Damage {
    const char* name;
    // A plain function pointer, which the captureless lambdas in the table convert to. It takes
    // the sound file's text by value, so it can change its copy in place and return it.
    std::string (*apply)(std::string);
    // The keys and values that must still be readable; a key missing here must read as absent, not
    // as some other value.
    std::map<std::string, int> kept;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

// The text to replace must be present: if find returns npos, replace throws out_of_range. A damage
// case that no longer matches the file's form therefore fails instead of testing an undamaged
// file.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string lineOf(const std::string& text, const std::string& start) {
    // Searching for a newline followed by start matches at the beginning of a line only, and the +
    // 1 steps past that newline. The very first line can thus not be looked up, and a start that
    // is absent gives npos + 1, which is 0.
    const auto at = text.find("\n" + start) + 1;
    // The result includes the closing newline. In "h\ncoin=340 x\n" the line starts at 2 and its
    // newline is at 12, so 12 + 1 - 2 = 11 characters are returned.
    return text.substr(at, text.find('\n', at) + 1 - at);
}

// The entry line a store writes for one key.
std::string lineAsSaved(const std::string& key, int value) {
    // Uses a folder of its own, so the fixture's file is not disturbed and the line comes from a
    // real store, with whatever check the store puts on it.
    std::string pattern = (fs::temp_directory_path() / "settings-line-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    {
        // The store is a temporary that dies at the end of this statement, so its file is complete
        // before it is read below.
        SettingsStore(pattern, [](const std::string&) {}).setInt(key, value);
    }
    const std::string line = lineOf(readFile(fs::path(pattern) / "settings.txt"), key + "=");
    fs::remove_all(pattern);
    return line;
}

class DamagedInPlacesTest : public SettingsRecoveryTest, public ::testing::WithParamInterface<Damage> {};

// Runs each damage through two sessions: the first must keep what checks out, set the original
// aside and report once; the second must find the same keys and have nothing to report.
TEST_P(DamagedInPlacesTest, KeepsEveryKeyThatChecksOutAndPutsTheOriginalAside) {
    const std::string bad = GetParam().apply(readFile(file()));
    writeFile(file(), bad);
    {
        SettingsStore store(folder_, collect());
        EXPECT_EQ(stateOf(store), GetParam().kept);
        // Read while the store is still open and before any setInt, so the original must have been
        // set aside during opening.
        EXPECT_EQ(readFile(folder_ / "settings.txt.damaged-1"), bad) << "kept byte for byte";
        ASSERT_EQ(reports_.size(), 1u) << reportsText();
        EXPECT_NE(reports_[0].find("damaged"), std::string::npos);
    }
    // Drops the first session's report, so that the later store can be shown to be silent.
    reports_.clear();
    SettingsStore later(folder_, collect());
    EXPECT_EQ(stateOf(later), GetParam().kept) << "what was kept was saved again";
    EXPECT_TRUE(reports_.empty()) << reportsText();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedInPlacesTest,
    ::testing::Values(
        Damage{"LineEndsConvertedToCrLf",
               [](std::string t) {
                   std::string out;
                   // Turns "a\nb\n" into "a\r\nb\r\n". All keys are expected back, yet the file
                   // still counts as damaged and is put aside.
                   for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
                   return out;
               },
               kProgress},
        Damage{"LineDuplicated",
               [](std::string t) {
                   // The same line twice gives the same value twice, so nothing is in doubt and
                   // level is kept, unlike the case below where the two lines disagree.
                   return replaceFirst(t, lineOf(t, "level="), lineOf(t, "level=") + lineOf(t, "level="));
               },
               kProgress},
        Damage{"DigitOfAValueChanged",
               [](std::string t) { return replaceFirst(t, "coin=340", "coin=940"); },
               {{"level", 4}, {"note1", 50}, {"DAY", 3}}},
        Damage{"LineMalformed",
               [](std::string t) { return replaceFirst(t, lineOf(t, "note1="), "note1 is 50\n"); },
               {{"coin", 340}, {"level", 4}, {"DAY", 3}}},
        Damage{"KeySeenWithTwoValues",
               [](std::string t) {
                   // Both lines check out alone: which one holds is unknown, so the key starts afresh.
                   return replaceFirst(t, lineOf(t, "level="), lineOf(t, "level=") + lineAsSaved("level", 6));
               },
               {{"coin", 340}, {"note1", 50}, {"DAY", 3}}},
        Damage{"CutShort",
               [](std::string t) { return t.substr(0, t.find("level=") + 3); },
               {{"DAY", 3}, {"coin", 340}}},
        Damage{"TailZeroed",
               [](std::string t) {
                   const auto from = t.find("level=");
                   // Keeps the file's length while everything from level onwards becomes zeros, so
                   // note1 and the end line go too. The 16-byte case below overwrites the start of
                   // level's line alone, and there note1 must survive.
                   return t.substr(0, from) + std::string(t.size() - from, '\0');
               },
               {{"DAY", 3}, {"coin", 340}}},
        Damage{"SixteenZeroBytesInALine",
               [](std::string t) { return t.replace(t.find("level="), 16, std::string(16, '\0')); },
               {{"DAY", 3}, {"coin", 340}, {"note1", 50}}},
        Damage{"EndLineBitFlipped",
               [](std::string t) {
                   // rfind picks the last match, which is the end line. Flipping the lowest bit of
                   // its second letter turns "end" into "eod", so the entry lines are all intact
                   // and no key may be lost.
                   t[t.rfind("end ") + 1] ^= 0x01;
                   return t;
               },
               kProgress},
        Damage{"EndLineLost", [](std::string t) { return t.substr(0, t.rfind("end ")); }, kProgress}),
    [](const auto& info) { return std::string(info.param.name); });

// Every file in the folder with its bytes, to see that nothing there changed.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // The iterator's order is unspecified, but the map sorts by name, so two snapshots compare
    // directly. Things that are not regular files are recorded by presence alone, since reading a
    // folder or a FIFO makes no sense here.
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? readFile(entry.path()) : "(other)";
    return files;
}

std::string damagedCopy(const fs::path& folder, int n) {
    return (folder / ("settings.txt.damaged-" + std::to_string(n))).string();
}

// A folder whose every name for a damaged copy is taken by something that cannot be moved: the file is
// never overwritten, the session runs from memory.
TEST_F(SettingsRecoveryTest, WhenNoDamagedCopyCanBeMadeTheFileIsNeverOverwritten) {
    // The entry line ends in text that is no checksum and there is no end line, so the store has
    // to treat the file as damaged.
    writeFile(file(), "chalkstorm-settings 2\ncoin=340 garbage\n");
    const auto before = folderContents(folder_);
    FailingFileCalls disk;
    disk.fail = [](const std::string& call, const fs::path& path) {
        // Fails just the renames that involve a damaged copy's name. Creating, writing and syncing
        // still work, so nothing but the store's own restraint keeps the file from being
        // overwritten.
        return call == "rename" && path.string().find(".damaged-") != std::string::npos ? EACCES : 0;
    };
    {
        SettingsStore store(folder_, collect(), disk);
        EXPECT_TRUE(store.fromMemoryOnly());
        store.setInt("coin", 20);
        EXPECT_EQ(store.getInt("coin", 0), 20);
    }
    // Compares names as well as bytes, so a temporary file left behind would fail this too.
    EXPECT_EQ(folderContents(folder_), before);
}

// Leftover damaged copies (older versions kept up to 1,000 and then stopped saving): a new damage keeps
// the newest few, renumbered oldest first, and the repaired file is saved.
struct Leftovers {
    const char* name;
    std::vector<int> numbers;        // of copies already there, each holding "old N"
    std::vector<std::string> after;  // damaged-1, -2, ... afterwards ("new": this damage)
};

void PrintTo(const Leftovers& l, std::ostream* os) {
    *os << l.name;
}

class DamagedCopiesTest : public SettingsRecoveryTest, public ::testing::WithParamInterface<Leftovers> {};

TEST_P(DamagedCopiesTest, OnlyTheNewestFewAreKeptAndSavingGoesOn) {
    for (int n : GetParam().numbers) writeFile(damagedCopy(folder_, n), "old " + std::to_string(n));
    // Changes the value under an unchanged line check, which costs coin its line and makes this
    // the one new damage in the test.
    const std::string bad = replaceFirst(readFile(file()), "coin=340", "coin=941");
    writeFile(file(), bad);
    {
        SettingsStore store(folder_, collect());
        EXPECT_FALSE(store.fromMemoryOnly()) << reportsText();
        store.setInt("coin", 20);
        EXPECT_TRUE(store.lastWriteOk()) << reportsText();
    }
    std::vector<std::string> copies;
    // Pairs each copy's name with its content, so a copy under the wrong number fails just as a
    // missing one does.
    for (const auto& [name, bytes] : folderContents(folder_))
        if (name.find(".damaged-") != std::string::npos) copies.push_back(name + ": " + bytes);
    std::vector<std::string> expected;
    // Entry i of the table belongs under number i + 1, so the numbers must run from 1 without
    // gaps. The word "new" stands for the bytes damaged above.
    for (std::size_t i = 0; i < GetParam().after.size(); ++i)
        expected.push_back("settings.txt.damaged-" + std::to_string(i + 1) + ": " +
                           (GetParam().after[i] == "new" ? bad : GetParam().after[i]));
    // As text, "damaged-10" sorts before "damaged-2". Sorting both lists the same way keeps the
    // comparison independent of that.
    std::sort(copies.begin(), copies.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected);
    EXPECT_LE(copies.size(), static_cast<std::size_t>(SettingsStore::kKeptDamagedCopies));
    SettingsStore later(folder_, [](const std::string&) {});
    EXPECT_EQ(later.getInt("coin", 0), 20) << "the write after the damage is on disk";
}

std::vector<int> oneTo(int last) {
    std::vector<int> numbers;
    for (int n = 1; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

// With five copies present the new one would be the sixth, so "old 1" goes and the others move
// down one number. With 2, 7 and 900 there is room: they become 1, 2 and 3, and the new copy is 4.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, DamagedCopiesTest,
    ::testing::Values(Leftovers{"None", {}, {"new"}},
                      Leftovers{"Three", {1, 2, 3}, {"old 1", "old 2", "old 3", "new"}},
                      Leftovers{"Four", oneTo(4), {"old 1", "old 2", "old 3", "old 4", "new"}},
                      Leftovers{"Five", oneTo(5), {"old 2", "old 3", "old 4", "old 5", "new"}},
                      Leftovers{
                          "AThousand", oneTo(1000), {"old 997", "old 998", "old 999", "old 1000", "new"}},
                      Leftovers{"WithGaps", {2, 7, 900}, {"old 2", "old 7", "old 900", "new"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that cannot take a write (full, read-only): the session plays from what it read, says what it
// could not save, and every file already there stays as it was.
struct WriteFault {
    const char* name;
    const char* call;
    int error;
};

void PrintTo(const WriteFault& f, std::ostream* os) {
    *os << f.name;
}

class CannotWriteTest : public SettingsRecoveryTest, public ::testing::WithParamInterface<WriteFault> {
protected:
    FailingFileCalls disk_;
    void SetUp() override {
        // The base SetUp has to come first, since it makes the folder and saves the progress each
        // test starts from. Its store does not use disk_, so the fault affects just the stores a
        // test opens with it.
        SettingsRecoveryTest::SetUp();
        disk_.fail = [](const std::string& call, const fs::path&) {
            return call == GetParam().call ? GetParam().error : 0;
        };
    }
};

TEST_P(CannotWriteTest, PlaysFromWhatItReadAndLeavesTheDiskAsItWas) {
    const auto before = folderContents(folder_);
    {
        SettingsStore store(folder_, collect(), disk_);
        // The faults in the table hit creating, writing, syncing and renaming, so reading still
        // works and the whole progress must be there.
        EXPECT_EQ(stateOf(store), kProgress) << "plays from the saved progress";
        std::vector<std::string> heard;
        store.setSaveObserver([&](const std::string& key, int value, bool saved) {
            heard.push_back((saved ? "save " : "save-failed ") + key + " " + std::to_string(value));
        });
        store.setInt("coin", 290);
        EXPECT_FALSE(store.lastWriteOk());
        EXPECT_EQ(store.getInt("coin", 0), 290);
        EXPECT_EQ(heard, (std::vector<std::string>{"save-failed coin 290"}));
        ASSERT_FALSE(reports_.empty());
        EXPECT_NE(reports_[0].find("not saved"), std::string::npos) << reportsText();
    }
    // Checked after the store has closed, so a last attempt to save on closing must leave no trace
    // either, such as a temporary file.
    EXPECT_EQ(folderContents(folder_), before);
    SettingsStore later(folder_, [](const std::string&) {});
    EXPECT_EQ(stateOf(later), kProgress);
}

// A damaged file on such a disk is not moved aside before the keys kept from it are saved: otherwise
// the next start would find no file at all and begin a fresh game.
TEST_P(CannotWriteTest, ADamagedFileStaysWhereItIsUntilWhatItKeptIsSaved) {
    const std::string bad = replaceFirst(readFile(file()), "coin=340", "coin=941");
    writeFile(file(), bad);
    const auto before = folderContents(folder_);
    std::map<std::string, int> kept = kProgress;
    // The changed digit spoils coin's line alone, so the other three keys are expected.
    kept.erase("coin");
    {
        SettingsStore store(folder_, collect(), disk_);
        EXPECT_EQ(stateOf(store), kept);
        EXPECT_EQ(store.opening(), SettingsStore::Opening::Repaired);
        EXPECT_NE(reportsText().find("is damaged"), std::string::npos) << reportsText();
        const std::string said = reportsText();
        // Either wording is accepted, but one of them must be there: the player's loss may not go
        // unmentioned.
        EXPECT_TRUE(said.find("not saved") != std::string::npos ||
                    said.find("saves nothing") != std::string::npos)
            << said;
    }
    EXPECT_EQ(folderContents(folder_), before) << "nothing moved, nothing written";
    reports_.clear();
    {
        // Opened without the fault, so this is the session in which saving the kept keys and
        // moving the original aside can both succeed.
        SettingsStore later(folder_, collect());
        EXPECT_EQ(stateOf(later), kept) << "the next start on a sound disk keeps the same keys";
    }
    EXPECT_EQ(readFile(damagedCopy(folder_, 1)), bad) << "and only then moves the original aside";
    SettingsStore third(folder_, [](const std::string&) {});
    EXPECT_EQ(stateOf(third), kept);
    // Sound shows that the previous session wrote a complete new file, so the repair does not
    // repeat at each start.
    EXPECT_EQ(third.opening(), SettingsStore::Opening::Sound);
}

// Covers each step of a save: creating the temporary file, writing it, syncing it and renaming it
// into place. Creation fails in two ways, a full disk and a read-only file system.
INSTANTIATE_TEST_SUITE_P(Faults, CannotWriteTest,
                         ::testing::Values(WriteFault{"FullDiskOnCreate", "create", ENOSPC},
                                           WriteFault{"ReadOnlyFolder", "create", EROFS},
                                           WriteFault{"FullDiskOnWrite", "write", ENOSPC},
                                           WriteFault{"QuotaOnSync", "sync", EDQUOT},
                                           WriteFault{"NoPermissionToRename", "rename", EACCES}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opened for reading only (a game that could not lock the folder): nothing in it is created, moved,
// removed or written, a damaged file and a leftover temporary file included.
TEST_F(SettingsRecoveryTest, ReadOnlyAccessTouchesNothingAndSaysWhatItCannotSave) {
    // The sound pass must come first. The damaged pass looks for coin=340 in the file, which is
    // still there because the first pass may not write anything.
    for (const bool damagedFile : {false, true}) {
        SCOPED_TRACE(damagedFile ? "damaged" : "sound");
        if (damagedFile) writeFile(file(), replaceFirst(readFile(file()), "coin=340", "coin=941"));
        // A normal opening cleans up such a leftover, so its survival shows that the read-only
        // store leaves even that alone.
        writeFile(folder_ / "settings.txt.tmp", "left by a crash");
        const auto before = folderContents(folder_);
        reports_.clear();
        {
            SettingsStore store(folder_, collect(), eng::FileCalls::system(),
                                SettingsStore::Access::ReadOnly);
            EXPECT_TRUE(store.fromMemoryOnly());
            EXPECT_EQ(store.getInt("level", 0), 4) << "plays from what it read";
            // The changed digit costs coin its line, so the default of 100 comes back instead of
            // 340 or 941.
            EXPECT_EQ(store.getInt("coin", 100), damagedFile ? 100 : 340);
            store.setInt("coin", 10);
            store.setInt("coin", 20);
            EXPECT_EQ(store.getInt("coin", 0), 20);
        }
        EXPECT_EQ(folderContents(folder_), before);
        std::size_t notSaved = 0;
        // Adds 1 for each report containing the phrase. Two values are written above, so a store
        // reporting each failed write would give 2.
        for (const auto& r : reports_) notSaved += r.find("not saved") != std::string::npos;
        EXPECT_EQ(notSaved, 1u) << "said once: " << reportsText();
    }
}

}  // namespace
