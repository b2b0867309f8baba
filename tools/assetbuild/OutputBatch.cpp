/*
 * Writes a group of files so that none shows up under its final name before it is complete.
 * Staging writes temporary files into the target folder, commit renames them in staging order, and
 * the destructor removes whatever was not moved. The temporary paths also stand in one
 * process-wide list read by the signal handler, so only one batch may exist at a time.
 */
#include "OutputBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "BuildError.h"
#include "ImageWriter.h"

namespace {
// Temporary files an interrupt (Ctrl-C in the build) must not leave behind. The array of paths is sized
// before anything is staged, so the handler never sees it move.
std::vector<std::string>* pendingTemps = nullptr;
std::atomic<size_t> pendingCount{0};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}
}  // namespace

OutputBatch::OutputBatch(std::string folder, size_t capacity) : folder_(std::move(folder)) {
    // A failure here shows up later, when openStaged cannot create its file.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    staged_.reserve(capacity);
    // Static, so the pointer the handler uses outlives the batch.
    static std::vector<std::string> temps;
    temps.assign(capacity, std::string());
    pendingTemps = &temps;
    pendingCount = 0;
    for (int signal : kHandledSignals) std::signal(signal, removeOnSignal);
}

OutputBatch::~OutputBatch() {
    // Finds nothing left to remove after a complete commit.
    discard();
    for (int signal : kHandledSignals) std::signal(signal, SIG_DFL);
}

void OutputBatch::removeOnSignal(int signal) {
    size_t count = pendingCount.load();
    for (size_t i = 0; pendingTemps && i < count; ++i) unlink((*pendingTemps)[i].c_str());
    // With the default action back, raising the signal again ends the process as interrupted, not
    // as a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

FILE* OutputBatch::openStaged(const std::string& fileName) {
    if (staged_.size() >= staged_.capacity()) throw BuildError("more pictures than announced");
    // In the target folder itself, so the later rename stays within one file system.
    std::string temp = folder_ + "/.chalk-" + fileName + ".XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw BuildError(systemError("cannot create a file in " + folder_));
    temp.assign(pattern.data());
    (*pendingTemps)[staged_.size()] = temp;
    staged_.push_back({temp, folder_ + "/" + fileName});
    // Raised only after the path is stored, so the handler never reads an unfilled slot.
    // Registering before fdopen means a failure there is cleaned up as well.
    pendingCount = staged_.size();
    fchmod(fd, 0644);  // mkstemp makes 0600; the pictures are ordinary build outputs

    FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        throw BuildError(systemError("cannot write " + fileName));
    }
    return out;
}

void OutputBatch::stage(const std::string& fileName, cairo_surface_t* picture, bool jpg) {
    FILE* out = openStaged(fileName);
    try {
        if (jpg)
            ImageWriter::writeJpg(picture, out);
        else
            ImageWriter::writePng(picture, out);
    } catch (const BuildError& e) {
        // Only closed here; the temporary file stays staged for discard to remove.
        std::fclose(out);
        throw BuildError(fileName + ": " + e.what());
    }
    // Closing flushes the buffer, so a full disk may show only now.
    if (std::fclose(out) != 0) throw BuildError(systemError("cannot write " + fileName));
}

void OutputBatch::stageText(const std::string& fileName, const std::string& text) {
    FILE* out = openStaged(fileName);
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose stands first so that the file is closed even after a short write.
    if (std::fclose(out) != 0 || !written) throw BuildError(systemError("cannot write " + fileName));
}

void OutputBatch::commit() {
    for (size_t i = 0; i < staged_.size(); ++i) {
        if (std::rename(staged_[i].tempPath.c_str(), staged_[i].finalPath.c_str()) != 0)
            throw BuildError(systemError("cannot move " + staged_[i].finalPath + " into place"));
        // Marks the file as moved: if a later rename throws, discard skips it, and the files
        // already in place stay.
        staged_[i].tempPath.clear();
    }
    staged_.clear();
    pendingCount = 0;
}

void OutputBatch::discard() {
    pendingCount = 0;
    for (const Staged& staged : staged_)
        if (!staged.tempPath.empty()) unlink(staged.tempPath.c_str());
    staged_.clear();
}
