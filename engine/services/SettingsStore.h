#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/FileCalls.h"
#include "engine/services/SavedGroups.h"

namespace eng {

// Named integers the game keeps between runs, stored as one small text file in a folder.
//
// Every write is on disk when setInt returns: the whole file goes to a temporary file next to the real
// one, is flushed and synced, renamed over the real file and the folder is synced. Writes that belong to
// one player action (a purchase: balance and item) go inside a Group and become one such write, so a
// crash keeps all of them or none. A write that changes nothing touches no disk.
//
// A file that was read whole and does not check out is damaged (cut short or garbled anywhere, its end
// line too): every line that still checks out on its own is kept, except the members of a group that
// lost one of them (SavedGroups), the rest start from defaults, and the original is moved aside. A file that
// cannot be read (an open, status or read error, or something that is not a regular file) says nothing about
// the progress in it: after a retry the session runs from memory and nothing is written over it. A failed
// write is reported, the value stays in memory, the previous file stays as it was, and the next write
// tries again. A damaged file stays where it is until the keys kept from it are written beside it (a
// full disk must not leave the next start without them); then it is moved aside, and only the newest
// kKeptDamagedCopies such copies are kept, so old ones never stop saving. A file that was missing at the
// start is looked for again before the first write: one that is there by then was never read, and is never
// replaced (the session runs from memory). Main thread only.
class SettingsStore {
public:
    // Told once a write is on disk (saved) or once it could not be made durable (not saved).
    using SaveFn = std::function<void(const std::string& key, int value, bool saved)>;
    using ReportFn =
        std::function<void(const std::string& message)>;  // default: writes the message to stderr

    // How the file was found when the store opened it.
    enum class Opening { Fresh, Sound, Repaired, Damaged, Unreadable };
    // ReadOnly: the file is read but nothing in the folder is created, moved, removed or written (a game
    // that could not lock the folder plays from what it read).
    enum class Access { ReadWrite, ReadOnly };

    explicit SettingsStore(std::filesystem::path folder, ReportFn report = {},
                           FileCalls& calls = FileCalls::system(), Access access = Access::ReadWrite);
    // Makes one last attempt to save values whose write failed earlier.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key, int defaultValue) const;
    void setInt(std::string_view key, int value);  // durable when it returns (unless inside a Group)

    // All writes made while a Group is alive become ONE durable write when the outermost Group ends.
    class Group {
    public:
        explicit Group(SettingsStore&);
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        SettingsStore& store_;
    };

    // Hears each write that changed the stored value (a new key counts), in the order they were made.
    void setSaveObserver(SaveFn fn);
    // False after a failed durable write (reported through ReportFn; the game goes on).
    bool lastWriteOk() const;
    Opening opening() const { return opening_; }
    // True when the file could not be read or put aside: this session never writes over it.
    bool fromMemoryOnly() const { return memoryOnly_; }
    // "repaired", "damaged", "unreadable" (with " from-memory" when nothing will be saved), or "" for a
    // sound or fresh file.
    std::string openingNote() const;
    const std::filesystem::path& file() const;
    static constexpr int kKeptDamagedCopies = 5;

    // Whether the file at this path is absent or one a store would read without finding damage (the
    // random player checks this after every write).
    static bool fileIsSound(const std::filesystem::path& file);

private:
    using Values = std::map<std::string, int, std::less<>>;
    struct Change {
        std::string key;
        int value;
        bool failedBefore;
    };

    void loadSavedValues();
    void removeLeftoverTempFiles();
    void damageFound(const std::string& reason, Values kept);
    bool moveDamagedFileAside();
    std::filesystem::path damagedName(int n) const;
    int keepNewestDamagedCopies();
    std::filesystem::path tempName(int n) const;
    void lookAgainBeforeFirstWrite();
    void saveUnsavedValues();
    std::string replaceFileDurably(std::string_view contents);
    std::string writeTempFile(const std::filesystem::path& temp, std::string_view contents);
    void report(const std::string& message) const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    ReportFn report_;
    FileCalls& calls_;
    SaveFn onSave_;
    Values values_;
    std::vector<Change> pending_;
    int groupDepth_ = 0;
    bool unsaved_ = false;
    bool lastWriteOk_ = true;
    bool memoryOnly_ = false;
    bool memoryOnlyReported_ = false;
    bool lookedAgain_ = false;
    bool damagedInPlace_ = false;  // the damaged file is still at the real name
    std::string damageText_;       // "settings: FILE is damaged (REASON); "
    std::string damageOutcome_;    // what was kept of it
    SavedGroups groups_;
    std::vector<std::string> groupKeys_;  // written inside the Group now open
    Opening opening_ = Opening::Fresh;
};

}  // namespace eng
