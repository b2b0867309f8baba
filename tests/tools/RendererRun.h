#pragma once

#include <string>
#include <vector>

// Runs the asset builder as the build does (a separate process) and keeps what it printed.
class RendererRun {
public:
    static RendererRun start(const std::vector<std::string>& args, const std::string& scratchDir);

    int exitCode = -1;
    std::string out;
    std::string err;
};
