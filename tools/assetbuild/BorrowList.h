#pragma once

#include <string>
#include <vector>

// The pictures of other sources that a source's screen draws among its own (pictures/STEM.borrows):
// packed into its pages as well, so the screen draws them without turning to another source's pages.
//
//   # a comment
//   level7.svg: src_trash_1.png src_trash_2.png
//
// Each line names a source in the list's folder and some of its pictures by file name; a source may
// have several lines.
class BorrowList {
public:
    struct Borrowed {
        std::string source;   // path of the other source
        std::string picture;  // its file name, e.g. "src_trash_1.png"
        long line = 0;        // where the list names it
    };

    // Throws BuildError naming the list and the line when it cannot be read or a line is not of that form.
    static std::vector<Borrowed> read(const std::string& path);
};
