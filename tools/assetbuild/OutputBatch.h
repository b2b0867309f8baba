#pragma once

#include <string>
#include <vector>

#include "CairoSurface.h"

// Writes all pictures of one source as hidden temporary files in the output folder and moves them into
// place only when every one of them succeeded, so a failed or interrupted build leaves no half-written
// or partial set of files behind.
class OutputBatch {
public:
    OutputBatch(std::string folder, size_t capacity);
    ~OutputBatch();  // removes whatever was staged but not committed
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Throws BuildError when the file cannot be written.
    void stage(const std::string& fileName, cairo_surface_t* picture, bool jpg);
    void stageText(const std::string& fileName, const std::string& text);
    void commit();

private:
    struct Staged {
        std::string tempPath;
        std::string finalPath;
    };

    static void removeOnSignal(int signal);
    // A new hidden temporary file for `fileName`, to be moved into place by commit().
    FILE* openStaged(const std::string& fileName);
    void discard();

    std::string folder_;
    std::vector<Staged> staged_;
};
