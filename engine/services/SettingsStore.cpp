#include "engine/services/SettingsStore.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace eng {

namespace {

// File layout, one record a line:
//   chalkstorm-settings 2
//   <key>=<value> <crc32>    keys sorted; '%', '=' and control bytes in keys written as %XX; the crc32
//                            (8 hex digits) is of "<key>=<value>", so each line can be checked alone
//   end <entries> <crc32>    crc32 of every byte before this line
// The first version had no checksum on each entry line.
// The trailer makes a truncated, torn or garbled file detectable instead of half-read.
constexpr std::string_view kHeader = "chalkstorm-settings 2\n";
// Files of the first version have no checksum on each line; they are still read.
constexpr std::string_view kFirstHeader = "chalkstorm-settings 1\n";
constexpr std::string_view kTrailer = "end ";
constexpr std::string_view kFileName = "settings.txt";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kDamagedSuffix = ".damaged-";
// Names looked at for damaged copies: older versions numbered up to this many of them.
constexpr int kDamagedNames = 1000;
// A folder (or anything else that cannot simply be removed) at the temporary name is stepped around.
constexpr int kTempNames = 10;
// An open, status or read error may pass (too many open files, a busy device): try this often.
constexpr int kReadAttempts = 3;
constexpr std::string_view kTakenMeanwhile = "taken meanwhile";
// Two entry lines of the game's keys together stay far below this.
constexpr std::size_t kLongestJoinedLines = 512;
// Far above any real settings file; a bigger one is not ours and is not read into memory.
constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

using Values = std::map<std::string, int, std::less<>>;

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

std::uint32_t crc32(std::string_view bytes) {
    static constexpr auto kTable = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = kTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool keyByteNeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '=';
}

std::string escapeKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (keyByteNeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xFu];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

std::optional<std::string> unescapeKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (keyByteNeedsEscape(c)) return std::nullopt;
            key += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const auto high = hexDigit(text[i + 1]);
        const auto low = hexDigit(text[i + 2]);
        if (!high || !low) return std::nullopt;
        key += static_cast<char>(*high * 16 + *low);
        i += 2;
    }
    return key;
}

std::optional<int> parseValue(std::string_view text) {
    int n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return n;
}

std::string entryText(const std::string& key, int value) {
    return escapeKey(key) + '=' + std::to_string(value);
}

std::string crcText(std::string_view bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc32(bytes)));
    return text;
}

// Each entry line carries its own checksum, so one damaged line costs that key only.
std::string serialize(const Values& values) {
    std::string out(kHeader);
    for (const auto& [key, value] : values) {
        const std::string entry = entryText(key, value);
        out += entry;
        out += ' ';
        out += crcText(entry);
        out += '\n';
    }
    const std::string bodyCrc = crcText(out);
    out += kTrailer;
    out += std::to_string(values.size());
    out += ' ';
    out += bodyCrc;
    out += '\n';
    return out;
}

// "key=value" into its parts, or nothing when it is not one.
std::optional<std::pair<std::string, int>> parseEntry(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto key = unescapeKey(line.substr(0, equals));
    const auto value = parseValue(line.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    return std::pair{std::move(*key), *value};
}

// "key=value crc" with a checksum that matches, or nothing.
std::optional<std::pair<std::string, int>> parseCheckedEntry(std::string_view line) {
    const auto space = line.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view entry = line.substr(0, space);
    if (line.substr(space + 1) != crcText(entry)) return std::nullopt;
    return parseEntry(entry);
}

struct Parsed {
    Values values;
    std::string error;  // empty when the file is sound
};

Parsed damaged(std::string reason) {
    return Parsed{{}, std::move(reason)};
}

std::string checkTrailer(std::string_view body, std::string_view trailer, std::size_t entries) {
    if (trailer.substr(0, kTrailer.size()) != kTrailer) return "its last line is not the end line";
    trailer.remove_prefix(kTrailer.size());
    const auto space = trailer.find(' ');
    if (space == std::string_view::npos) return "its end line is malformed";
    // Compared as text: the end line has exactly one spelling, so no garbled byte can slip through it.
    if (trailer.substr(0, space) != std::to_string(entries)) return "its entry count does not match";
    if (trailer.substr(space + 1) != crcText(body)) return "its checksum does not match";
    return {};
}

// The whole file, exactly as a store writes it (this version's or the first version's layout).
Parsed parseExactly(std::string_view text) {
    const bool checkedLines = text.substr(0, kHeader.size()) == kHeader;
    if (!checkedLines && text.substr(0, kFirstHeader.size()) != kFirstHeader)
        return damaged("it does not start with the settings header");
    const std::size_t headerSize = checkedLines ? kHeader.size() : kFirstHeader.size();
    if (text.back() != '\n') return damaged("it is cut short");
    const std::string_view withoutLastNewline = text.substr(0, text.size() - 1);
    const auto trailerStart = withoutLastNewline.rfind('\n') + 1;
    if (trailerStart < headerSize) return damaged("it has no end line");

    Parsed parsed;
    std::string_view entries = text.substr(headerSize, trailerStart - headerSize);
    std::size_t entryCount = 0;
    while (!entries.empty()) {
        const auto lineEnd = entries.find('\n');
        const std::string_view line = entries.substr(0, lineEnd);
        entries.remove_prefix(lineEnd + 1);
        ++entryCount;
        auto entry = checkedLines ? parseCheckedEntry(line) : parseEntry(line);
        if (!entry) return damaged("an entry is malformed");
        if (!parsed.values.emplace(std::move(entry->first), entry->second).second)
            return damaged("a key appears twice");
    }
    std::string error = checkTrailer(text.substr(0, trailerStart),
                                     text.substr(trailerStart, text.size() - 1 - trailerStart), entryCount);
    if (!error.empty()) return damaged(std::move(error));
    return parsed;
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Whether the text ends like an entry line: a space and eight hex digits.
bool endsWithChecksum(std::string_view text) {
    if (text.size() < 10 || text[text.size() - 9] != ' ') return false;
    for (char c : text.substr(text.size() - 8))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Every checked line of a damaged file that still checks out, except keys seen with two values.
Values keysReadWithConfidence(std::string_view text) {
    Values kept;
    std::set<std::string, std::less<>> doubtful;
    auto keep = [&](std::pair<std::string, int> entry) {
        if (doubtful.contains(entry.first)) return;
        auto [at, added] = kept.emplace(entry.first, entry.second);
        if (!added && at->second != entry.second) {
            doubtful.insert(entry.first);
            kept.erase(at);
        }
    };
    for (std::string_view line : linesOf(text)) {
        if (auto entry = parseCheckedEntry(line)) {
            keep(std::move(*entry));
            continue;
        }
        // A garbled line break joins two lines; each half still checks out on its own. Two of our lines
        // are short, so a long line (which would make this slow) is no such pair.
        if (line.size() > kLongestJoinedLines) continue;
        for (std::size_t at = 1; at + 1 < line.size(); ++at) {
            if (!endsWithChecksum(line.substr(0, at))) continue;
            auto left = parseCheckedEntry(line.substr(0, at));
            auto right = left ? parseCheckedEntry(line.substr(at + 1)) : std::nullopt;
            if (!right) continue;
            keep(std::move(*left));
            keep(std::move(*right));
            break;
        }
    }
    return kept;
}

std::string withoutCarriageReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string systemError(std::string_view what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

enum class ReadResult { Missing, Read, Unreadable };

// Reads a regular file whole, without ever blocking on something that is not one.
ReadResult readWholeFile(FileCalls& calls, const std::filesystem::path& path, std::string& contents,
                         std::string& error) {
    contents.clear();
    const int fd = calls.openToRead(path);
    if (fd == -ENOENT || fd == -ENOTDIR) return ReadResult::Missing;
    if (fd < 0) {
        error = std::string("it cannot be opened: ") + std::strerror(-fd);
        return ReadResult::Unreadable;
    }
    ReadResult result = ReadResult::Read;
    bool regular = false;
    std::uint64_t size = 0;
    if (const int err = calls.describe(fd, regular, size); err < 0) {
        error = std::string("its status cannot be read: ") + std::strerror(-err);
        result = ReadResult::Unreadable;
    } else if (!regular) {
        error = "it is not a regular file";
        result = ReadResult::Unreadable;
    } else if (size > kMaxFileSize) {
        error = "it is far too large to be a settings file";
        result = ReadResult::Unreadable;
    } else {
        char buffer[4096];
        for (;;) {
            const long n = calls.read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0 || contents.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
                error = n < 0 ? std::string("it cannot be read: ") + std::strerror(static_cast<int>(-n))
                              : "it is far too large to be a settings file";
                result = ReadResult::Unreadable;
                break;
            }
            contents.append(buffer, static_cast<std::size_t>(n));
        }
    }
    calls.close(fd);
    return result;
}

void writeToStderr(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder, ReportFn reportFn, FileCalls& calls, Access access)
    : folder_(std::move(folder)),
      file_(folder_ / kFileName),
      report_(reportFn ? std::move(reportFn) : ReportFn(writeToStderr)),
      calls_(calls) {
    if (access == Access::ReadOnly) {
        memoryOnly_ = true;
    } else {
        if (const int err = calls_.makeFolders(folder_); err < 0)
            report(systemError("settings: could not create the folder", folder_, -err));
        removeLeftoverTempFiles();
    }
    loadSavedValues();
}

SettingsStore::~SettingsStore() {
    if (unsaved_ && !memoryOnly_) saveUnsavedValues();
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
    auto found = values_.find(key);
    if (found != values_.end() && found->second == value) return;
    if (found == values_.end()) {
        found = values_.emplace(std::string(key), value).first;
    } else {
        found->second = value;
    }
    unsaved_ = true;
    groups_.keyChanged(found->first);
    if (groupDepth_ > 0) groupKeys_.push_back(found->first);
    // A value that failed to save earlier and has changed since will never be on disk as such.
    std::erase_if(pending_, [&](const Change& c) { return c.failedBefore && c.key == found->first; });
    pending_.push_back({found->first, value, false});
    if (groupDepth_ == 0) saveUnsavedValues();
}

SettingsStore::Group::Group(SettingsStore& store) : store_(store) {
    ++store_.groupDepth_;
}

SettingsStore::Group::~Group() {
    if (--store_.groupDepth_ != 0) return;
    store_.groups_.written(store_.groupKeys_, store_.values_);
    store_.groupKeys_.clear();
    if (store_.unsaved_) store_.saveUnsavedValues();
}

void SettingsStore::setSaveObserver(SaveFn fn) {
    onSave_ = std::move(fn);
}

bool SettingsStore::lastWriteOk() const {
    return lastWriteOk_;
}

std::string SettingsStore::openingNote() const {
    std::string note;
    switch (opening_) {
        case Opening::Fresh:
        case Opening::Sound:
            break;
        case Opening::Repaired:
            note = "repaired";
            break;
        case Opening::Damaged:
            note = "damaged";
            break;
        case Opening::Unreadable:
            note = "unreadable";
            break;
    }
    if (memoryOnly_) note += note.empty() ? "from-memory" : " from-memory";
    return note;
}

const std::filesystem::path& SettingsStore::file() const {
    return file_;
}

bool SettingsStore::fileIsSound(const std::filesystem::path& file) {
    std::string contents;
    std::string error;
    const ReadResult result = readWholeFile(FileCalls::system(), file, contents, error);
    if (result != ReadResult::Read) return result == ReadResult::Missing;
    return !contents.empty() && parseExactly(contents).error.empty();
}

void SettingsStore::loadSavedValues() {
    std::string contents;
    std::string error;
    ReadResult result = ReadResult::Unreadable;
    for (int attempt = 0; attempt < kReadAttempts && result == ReadResult::Unreadable; ++attempt) {
        error.clear();
        result = readWholeFile(calls_, file_, contents, error);
    }
    if (result == ReadResult::Missing) return;
    if (result == ReadResult::Unreadable) {
        opening_ = Opening::Unreadable;
        memoryOnly_ = true;
        memoryOnlyReported_ = true;
        report("settings: " + file_.string() + " cannot be read (" + error +
               "); this session runs from defaults in memory and saves nothing over it");
        return;
    }
    if (contents.empty()) return damageFound("it is empty", {});
    Parsed parsed = parseExactly(contents);
    if (parsed.error.empty()) {
        opening_ = Opening::Sound;
        values_ = std::move(parsed.values);
        groups_.adoptFrom(values_);
        return;
    }
    // Line ends converted to CR LF change nothing that was saved.
    const std::string plain = withoutCarriageReturns(contents);
    if (Parsed converted = parseExactly(plain); converted.error.empty()) {
        groups_.adoptFrom(converted.values);
        return damageFound(parsed.error, std::move(converted.values));
    }
    // Our writes never leave a file cut short in place (each is a whole new file renamed over the old
    // one), so a file without a good end line is damaged like any other: every line that checks out is
    // kept, and a group that lost a member loses the rest with it.
    Values kept = keysReadWithConfidence(plain);
    SavedGroups::keepWholeOrNothing(kept);
    damageFound(parsed.error, std::move(kept));
}

// The damaged original is put aside for inspection before anything is written in its place; the keys
// that could be read are saved at once so they outlive this session. They are written first and the
// original moved only once they are on disk beside it: on a full disk it stays where it is, so the next
// start still finds them in it.
void SettingsStore::damageFound(const std::string& reason, Values kept) {
    opening_ = kept.empty() ? Opening::Damaged : Opening::Repaired;
    damageText_ = "settings: " + file_.string() + " is damaged (" + reason + "); ";
    damageOutcome_ = kept.empty() ? "started from defaults"
                                  : "kept the " + std::to_string(kept.size()) +
                                        " keys that still check out, the rest start from defaults";
    values_ = std::move(kept);
    if (memoryOnly_) {
        report(damageText_ + damageOutcome_ + "; it is left as it is and this session saves nothing");
        return;
    }
    damagedInPlace_ = true;
    if (values_.empty()) {
        moveDamagedFileAside();
        return;
    }
    unsaved_ = true;
    saveUnsavedValues();
    if (damagedInPlace_ && !memoryOnly_)
        report(damageText_ + damageOutcome_ + " in memory; the file stays as it is until they are saved");
}

// A crash between creating a temporary file and renaming it leaves it behind; the real file is intact
// then, so the leftover is only junk. Anything that is not a plain file (or link) there is left alone.
void SettingsStore::removeLeftoverTempFiles() {
    for (int n = 0; n < kTempNames; ++n) {
        const std::filesystem::path temp = tempName(n);
        if (calls_.kindOf(temp) == FileCalls::Kind::File) calls_.remove(temp);
    }
}

std::filesystem::path SettingsStore::tempName(int n) const {
    // Appended piece by piece: GCC 12 at -O3 takes a prepended "-" for an overlapping copy.
    std::string name(kFileName);
    name += kTempSuffix;
    if (n > 0) {
        name += '-';
        name += std::to_string(n);
    }
    return folder_ / name;
}

std::filesystem::path SettingsStore::damagedName(int n) const {
    return file_.string() + std::string(kDamagedSuffix) + std::to_string(n);
}

// Copies are numbered oldest first. Only the newest few stay (a file damaged again and again must never
// fill the folder or run out of names): the oldest go, the rest move down to the first numbers, and the
// number after the last one left is returned for the new copy (0 when none is free).
int SettingsStore::keepNewestDamagedCopies() {
    std::vector<int> copies;
    for (int n = 1; n <= kDamagedNames; ++n)
        if (calls_.kindOf(damagedName(n)) == FileCalls::Kind::File) copies.push_back(n);
    const std::size_t keep = kKeptDamagedCopies - 1;
    std::size_t first = 0;
    for (; copies.size() - first > keep; ++first) calls_.remove(damagedName(copies[first]));
    int last = 0;
    for (std::size_t i = first; i < copies.size(); ++i) {
        int to = last + 1;
        while (to < copies[i] && calls_.kindOf(damagedName(to)) != FileCalls::Kind::Missing) ++to;
        last = to < copies[i] && calls_.rename(damagedName(copies[i]), damagedName(to)) == 0 ? to : copies[i];
    }
    for (int n = last + 1; n <= kDamagedNames; ++n)
        if (calls_.kindOf(damagedName(n)) == FileCalls::Kind::Missing) return n;
    return 0;
}

// When no name is free (or the move fails) the file is never overwritten: the session runs from memory
// instead.
bool SettingsStore::moveDamagedFileAside() {
    damagedInPlace_ = false;
    if (const int n = keepNewestDamagedCopies(); n > 0 && calls_.rename(file_, damagedName(n)) == 0) {
        calls_.syncFolder(folder_);
        report(damageText_ + "moved it to " + damagedName(n).string() + " and " + damageOutcome_);
        return true;
    }
    memoryOnly_ = true;
    memoryOnlyReported_ = true;
    report(damageText_ +
           "could not move it aside, so this session runs from memory and saves nothing over it");
    return false;
}

// A run that found no file has not read the progress: a "no such file" that was not true (a folder
// not mounted yet, a passing error) must not let its first write rename fresh values over the real
// file. Before that write it looks once more; a file that is there now was never read, so this run
// goes on from memory and leaves it for the next start.
void SettingsStore::lookAgainBeforeFirstWrite() {
    if (opening_ != Opening::Fresh || lookedAgain_) return;
    lookedAgain_ = true;
    std::string contents;
    std::string error;
    if (readWholeFile(calls_, file_, contents, error) == ReadResult::Missing) return;
    memoryOnly_ = true;
    memoryOnlyReported_ = true;
    report("settings: " + file_.string() +
           " was not there when the game started but is now; it was never read, so this session runs "
           "from memory and saves nothing over it");
}

void SettingsStore::saveUnsavedValues() {
    lookAgainBeforeFirstWrite();
    std::string error;
    if (memoryOnly_) {
        error = "nothing is written over " + file_.string() + " this session";
    } else {
        Values saved = groups_.entries(values_);
        saved.insert(values_.begin(), values_.end());
        error = replaceFileDurably(serialize(saved));
    }
    lastWriteOk_ = error.empty();
    std::vector<Change> heard;
    if (lastWriteOk_) {
        unsaved_ = false;
        heard = std::move(pending_);
        pending_.clear();
    } else {
        if (!memoryOnly_ || !memoryOnlyReported_) report("settings: not saved, " + error);
        memoryOnlyReported_ = memoryOnly_;
        for (Change& c : pending_) {
            if (!c.failedBefore) heard.push_back(c);
            c.failedBefore = true;
        }
    }
    // Copied out first, so an observer that writes more settings cannot invalidate what it is handed.
    if (onSave_)
        for (const Change& c : heard) onSave_(c.key, c.value, lastWriteOk_);
}

// Replaces the file with `contents` so that after a crash at any moment it holds either the old or the
// new contents. The temporary file is always made fresh so nothing already at its path is written
// through. Returns an empty text on success, otherwise what went wrong; the old file is then untouched.
std::string SettingsStore::replaceFileDurably(std::string_view contents) {
    if (const int err = calls_.makeFolders(folder_); err < 0)
        return systemError("could not create the folder", folder_, -err);
    std::string error = "there is no free temporary name beside " + file_.string();
    for (int n = 0; n < kTempNames; ++n) {
        const std::filesystem::path temp = tempName(n);
        const auto kind = calls_.kindOf(temp);
        if (kind == FileCalls::Kind::File) calls_.remove(temp);
        if (kind != FileCalls::Kind::Missing && kind != FileCalls::Kind::File) continue;
        error = writeTempFile(temp, contents);
        if (error == kTakenMeanwhile) continue;
        if (!error.empty()) return error;
        if (damagedInPlace_ && !moveDamagedFileAside()) {
            calls_.remove(temp);
            return "the damaged file could not be moved aside";
        }
        if (const int err = calls_.rename(temp, file_); err < 0) {
            calls_.remove(temp);
            return systemError("could not replace", file_, -err);
        }
        if (const int err = calls_.syncFolder(folder_); err < 0)
            return systemError("could not sync the folder", folder_, -err);
        return {};
    }
    return error;
}

std::string SettingsStore::writeTempFile(const std::filesystem::path& temp, std::string_view contents) {
    const int fd = calls_.createNew(temp);
    if (fd == -EEXIST) return std::string(kTakenMeanwhile);
    if (fd < 0) return systemError("could not create", temp, -fd);
    int err = 0;
    while (!contents.empty() && err == 0) {
        const long n = calls_.write(fd, contents.data(), contents.size());
        if (n < 0) err = static_cast<int>(-n);
        if (n == 0) err = EIO;
        if (n > 0) contents.remove_prefix(static_cast<std::size_t>(n));
    }
    if (const int synced = err == 0 ? calls_.sync(fd) : 0; synced < 0) err = -synced;
    if (const int closed = calls_.close(fd); err == 0 && closed < 0) err = -closed;
    if (err == 0) return {};
    calls_.remove(temp);
    return systemError("could not write", temp, err);
}

void SettingsStore::report(const std::string& message) const {
    report_(message);
}

}  // namespace eng
