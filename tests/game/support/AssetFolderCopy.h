#pragma once
// A copy of the built assets (links to them) in which single files can be removed, emptied or cut
// short, for the tests of what the game does with lost and damaged files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/game/support/GameHarness.h"

namespace harness {

class AssetFolderCopy {
public:
    AssetFolderCopy() {
        for (auto& entry : fs::directory_iterator(assetFolder()))
            fs::create_symlink(fs::absolute(entry.path()), folder_.path() / entry.path().filename());
    }
    const fs::path& path() const { return folder_.path(); }

    void remove(const std::string& name) { fs::remove(folder_.path() / name); }
    void replace(const std::string& name, const std::string& bytes) {
        remove(name);
        std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
    }
    // Keeps the first `keep` parts in `of` of the file (0: an empty file).
    void cutShort(const std::string& name, int keep, int of) {
        std::ifstream in(assetFolder() / name, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        replace(name, bytes.substr(
                          0, bytes.size() * static_cast<std::size_t>(keep) / static_cast<std::size_t>(of)));
    }

private:
    TempFolder folder_;
};

}  // namespace harness
