#pragma once

#include <string>

// One output picture: a top-level group of a source SVG.
struct PictureJob {
    std::string id;        // the group's id, the file name without extension
    std::string fileName;  // id + ".png" or ".jpg"
    bool layer = false;    // full canvas (true) or tight around the group's ink (false)
    bool jpg = false;      // opaque, rendered over white
    long line = 0;         // where the group starts in the source
};
