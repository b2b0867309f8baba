/*
 * Turns a borrow list into one entry per picture, in file order. The first word of a line is taken
 * as the source and the rest as its pictures, and both are held to plain file names. The first
 * line that does not fit throws, so the caller gets the whole list or none of it.
 */
#include "BorrowList.h"

#include <fstream>
#include <set>
#include <sstream>

#include "BuildError.h"

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool plainName(const std::string& name, const std::string& extension) {
    // The size test refuses a bare extension: ".svg" alone is not a name.
    return name.size() > extension.size() && name.find('/') == std::string::npos && name[0] != '.' &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

std::vector<BorrowList::Borrowed> BorrowList::read(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw BuildError(path + ": cannot be read");
    std::vector<Borrowed> list;
    std::set<std::string> named;
    long number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::string where = path + ":" + std::to_string(number) + ": ";
        // Cut before splitting, so a line with only a comment yields no first word and is skipped,
        // yet still counts in the line number.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string source;
        if (!(fields >> source)) continue;
        if (source.back() != ':' || !plainName(source.substr(0, source.size() - 1), ".svg"))
            throw BuildError(where + "expected 'SOURCE.svg: PICTURE...', got '" + source + "'");
        source.pop_back();
        int pictures = 0;
        for (std::string picture; fields >> picture; ++pictures) {
            if (!plainName(picture, ".png") && !plainName(picture, ".jpg"))
                throw BuildError(where + "'" + picture + "' is not a picture's file name");
            // The set spans the whole file, so a picture repeated under another source is refused
            // too.
            if (!named.insert(picture).second) throw BuildError(where + picture + " is named twice");
            list.push_back({folderOf(path) + "/" + source, picture, number});
        }
        if (pictures == 0) throw BuildError(where + "names no picture of " + source);
    }
    return list;
}
