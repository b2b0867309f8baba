#pragma once

#include <vector>

#include "PictureJob.h"
#include "SvgDocument.h"

// Finds the output pictures of a source: every top-level <g> whose id starts with a letter and whose
// class holds "layer" or "item" ("jpg" in addition picks JPEG). Throws BuildError for groups that would
// produce an ambiguous or unsafe file.
class PictureList {
public:
    static std::vector<PictureJob> find(const SvgDocument& source);

private:
    static bool isSafeFileStem(const std::string& id);
};
