#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace eng {

// Named integers the game keeps between runs, stored as one small text file in a folder.
//
// Every write is on disk when setInt returns: the whole file goes to a temporary file next to the real
// one, is flushed and synced, renamed over the real file and the folder is synced. Writes that belong to
// one player action (a purchase: balance and item) go inside a Group and become one such write, so a
// crash keeps all of them or none. A write that changes nothing touches no disk. A damaged file is moved
// aside and the store starts from defaults; a failed write is reported, the value stays in memory and the
// previous file stays as it was. Main thread only.
class SettingsStore {
public:
    using ChangeFn = std::function<void(const std::string& key, int value)>;
    using ReportFn =
        std::function<void(const std::string& message)>;  // default: writes the message to stderr

    explicit SettingsStore(std::filesystem::path folder, ReportFn report = {});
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

    // Called at setInt time for each write that changes the stored value (a new key counts).
    void setChangeObserver(ChangeFn fn);
    // False after a failed durable write (reported through ReportFn; the game goes on).
    bool lastWriteOk() const;
    const std::filesystem::path& file() const;

private:
    using Values = std::map<std::string, int, std::less<>>;

    void loadSavedValues();
    void removeLeftoverTempFile();
    void moveDamagedFileAside(const std::string& reason);
    void saveUnsavedValues();
    void report(const std::string& message) const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path tempFile_;
    ReportFn report_;
    ChangeFn onChange_;
    Values values_;
    int groupDepth_ = 0;
    bool unsaved_ = false;
    bool lastWriteOk_ = true;
};

}  // namespace eng
