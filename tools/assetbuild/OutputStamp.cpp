/*
 * Reads and writes a plain list of file names, and deletes files that an earlier list names and a
 * newer one lacks. write() fills a temporary file beside the target and renames it, so a reader
 * meets either the old list or the new one. The old list has to be read before write() replaces
 * it, because removeDropped() compares the two.
 */
#include "OutputStamp.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BuildError.h"

namespace {
// Only plain names the renderer itself could have written; a hand-edited stamp cannot delete elsewhere.
bool isPlainPictureName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) return false;
    return name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".atlas");
}
}  // namespace

std::vector<std::string> OutputStamp::read(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) names.push_back(line);
    return names;
}

void OutputStamp::write(const std::string& path, const std::vector<std::string>& names) {
    std::filesystem::path target(path);
    std::error_code ignored;
    // A failure here is ignored because it shows up below, when the temporary file cannot be
    // opened.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const std::string& name : names) out << name << '\n';
        // Closing flushes the buffer, so a write that fails late, as on a full disk, still shows
        // in the check below.
        out.close();
        if (!out) {
            unlink(temp.c_str());
            throw BuildError("cannot write " + temp);
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        throw BuildError("cannot move " + path + " into place: " + std::strerror(errno));
    }
}

void OutputStamp::removeDropped(const std::string& folder, const std::vector<std::string>& before,
                                const std::vector<std::string>& now) {
    for (const std::string& name : before) {
        // With before = a.png, b.png and now = a.png, only b.png is deleted.
        if (!isPlainPictureName(name) || std::find(now.begin(), now.end(), name) != now.end()) continue;
        unlink((folder + "/" + name).c_str());
    }
}
