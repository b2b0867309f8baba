#pragma once

#include <string>
#include <vector>

// The record of what one source produced last time: one output file name per line. The build uses it
// as the source's up-to-date marker; the renderer uses it to remove pictures whose group was deleted.
class OutputStamp {
public:
    static std::vector<std::string> read(const std::string& path);  // empty when there is none yet
    static void write(const std::string& path, const std::vector<std::string>& names);  // atomic
    static void removeDropped(const std::string& folder, const std::vector<std::string>& before,
                              const std::vector<std::string>& now);
};
