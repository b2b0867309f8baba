#include "engine/services/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

namespace eng {

namespace {

// File layout, one record a line:
//   chalkstorm-settings 1
//   <key>=<value>            keys sorted; '%', '=' and control bytes in keys written as %XX
//   end <entries> <crc32>    crc32 (8 hex digits) of every byte before this line
// The trailer makes a truncated, torn or garbled file detectable instead of half-read.
constexpr std::string_view kHeader = "chalkstorm-settings 1\n";
constexpr std::string_view kTrailer = "end ";
constexpr std::string_view kFileName = "settings.txt";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kDamagedSuffix = ".damaged-";
constexpr int kMaxDamagedCopies = 1000;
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

std::string serialize(const Values& values) {
    std::string out(kHeader);
    for (const auto& [key, value] : values) {
        out += escapeKey(key);
        out += '=';
        out += std::to_string(value);
        out += '\n';
    }
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "%zu %08x\n", values.size(), static_cast<unsigned>(crc32(out)));
    out += kTrailer;
    out += trailer;
    return out;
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
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(crc32(body)));
    if (trailer.substr(space + 1) != crc) return "its checksum does not match";
    return {};
}

Parsed parse(std::string_view text) {
    if (text.substr(0, kHeader.size()) != kHeader)
        return damaged("it does not start with the settings header");
    if (text.back() != '\n') return damaged("it is cut short");
    const std::string_view withoutLastNewline = text.substr(0, text.size() - 1);
    const auto trailerStart = withoutLastNewline.rfind('\n') + 1;
    if (trailerStart < kHeader.size()) return damaged("it has no end line");

    Parsed parsed;
    std::string_view entries = text.substr(kHeader.size(), trailerStart - kHeader.size());
    std::size_t entryCount = 0;
    while (!entries.empty()) {
        const auto lineEnd = entries.find('\n');
        const std::string_view line = entries.substr(0, lineEnd);
        entries.remove_prefix(lineEnd + 1);
        ++entryCount;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return damaged("an entry has no '='");
        auto key = unescapeKey(line.substr(0, equals));
        const auto value = parseValue(line.substr(equals + 1));
        if (!key || !value) return damaged("an entry is malformed");
        if (!parsed.values.emplace(std::move(*key), *value).second) return damaged("a key appears twice");
    }
    std::string error = checkTrailer(text.substr(0, trailerStart),
                                     text.substr(trailerStart, text.size() - 1 - trailerStart), entryCount);
    if (!error.empty()) return damaged(std::move(error));
    return parsed;
}

std::string systemError(std::string_view what, const std::filesystem::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// Reads a regular file whole. Returns the error text in `error` when it cannot.
std::string readWholeFile(const std::filesystem::path& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("it cannot be opened: ") + std::strerror(errno);
        return {};
    }
    std::string contents;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
    } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
        error = "it is far too large";
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || contents.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
                error =
                    n < 0 ? std::string("it cannot be read: ") + std::strerror(errno) : "it is far too large";
                break;
            }
            contents.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return contents;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Some file systems cannot sync a folder and say so with EINVAL; the rename is as durable as it gets there.
std::string syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return systemError("could not open the folder", folder, errno);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    return synced ? std::string{} : systemError("could not sync the folder", folder, err);
}

// Replaces `file` with `contents` so that after a crash at any moment it holds either the old or the new
// contents. The temporary file is always made fresh (O_EXCL) so nothing already at its path is written
// through. Returns an empty text on success, otherwise what went wrong; the old file is then untouched.
std::string replaceFileDurably(const std::filesystem::path& folder, const std::filesystem::path& file,
                               const std::filesystem::path& temp, std::string_view contents) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "could not create the folder " + folder.string() + ": " + ec.message();
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return systemError("could not create", temp, errno);
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    const int writeErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int err = written ? errno : writeErr;
        ::unlink(temp.c_str());
        return systemError("could not write", temp, err);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return systemError("could not replace", file, err);
    }
    return syncFolder(folder);
}

void writeToStderr(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder, ReportFn reportFn)
    : folder_(std::move(folder)),
      file_(folder_ / kFileName),
      tempFile_(folder_ / (std::string(kFileName) + std::string(kTempSuffix))),
      report_(reportFn ? std::move(reportFn) : ReportFn(writeToStderr)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) report("settings: could not create the folder " + folder_.string() + ": " + ec.message());
    removeLeftoverTempFile();
    loadSavedValues();
}

SettingsStore::~SettingsStore() {
    if (unsaved_) saveUnsavedValues();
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
    // Copied so an observer that writes more settings cannot invalidate what it was handed.
    const std::string changedKey = found->first;
    if (groupDepth_ == 0) saveUnsavedValues();
    if (onChange_) onChange_(changedKey, value);
}

SettingsStore::Group::Group(SettingsStore& store) : store_(store) {
    ++store_.groupDepth_;
}

SettingsStore::Group::~Group() {
    if (--store_.groupDepth_ == 0 && store_.unsaved_) store_.saveUnsavedValues();
}

void SettingsStore::setChangeObserver(ChangeFn fn) {
    onChange_ = std::move(fn);
}

bool SettingsStore::lastWriteOk() const {
    return lastWriteOk_;
}

const std::filesystem::path& SettingsStore::file() const {
    return file_;
}

void SettingsStore::loadSavedValues() {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file_, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    std::string error;
    const std::string contents = readWholeFile(file_, error);
    if (!error.empty()) return moveDamagedFileAside(error);
    Parsed parsed = parse(contents);
    if (!parsed.error.empty()) return moveDamagedFileAside(parsed.error);
    values_ = std::move(parsed.values);
}

// A crash between creating the temporary file and renaming it leaves it behind; the real file is intact
// then, so the leftover is only junk. Anything that is not a plain file (or link) there is left alone.
void SettingsStore::removeLeftoverTempFile() {
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(tempFile_, ec).type();
    if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink) {
        std::filesystem::remove(tempFile_, ec);
    }
}

// The damaged file is kept (under the first free numbered name) so nothing is thrown away unseen.
void SettingsStore::moveDamagedFileAside(const std::string& reason) {
    std::error_code ec;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const std::filesystem::path aside = file_.string() + std::string(kDamagedSuffix) + std::to_string(n);
        if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found)
            continue;
        std::filesystem::rename(file_, aside, ec);
        if (ec) break;
        report("settings: " + file_.string() + " is damaged (" + reason + "); moved it to " + aside.string() +
               " and started from defaults");
        return;
    }
    report("settings: " + file_.string() + " is damaged (" + reason +
           "); could not move it aside, started from defaults");
}

void SettingsStore::saveUnsavedValues() {
    const std::string error = replaceFileDurably(folder_, file_, tempFile_, serialize(values_));
    lastWriteOk_ = error.empty();
    if (!lastWriteOk_) {
        report("settings: not saved, " + error);
        return;
    }
    unsaved_ = false;
}

void SettingsStore::report(const std::string& message) const {
    report_(message);
}

}  // namespace eng
