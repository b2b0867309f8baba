// Any bytes as settings.txt: the store opens without a crash or a hang, keeps nothing it cannot read
// with confidence, and after one write the file always reads back sound, with every value intact.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "support/CrashingDisk.h"

namespace {

const std::filesystem::path kFolder = "/save";
const char* const kKeys[] = {"coin", "COINS", "level", "DAY", "ARRVAL", "DBCOUNT", "note1", "a", "co=in", ""};

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::CrashingDisk disk;
    disk.makeFolders(kFolder);
    const int fd = disk.createNew(kFolder / "settings.txt");
    disk.write(fd, reinterpret_cast<const char*>(data), size);
    disk.sync(fd);
    disk.close(fd);
    disk.syncFolder(kFolder);

    std::vector<int> seen;
    {
        eng::SettingsStore store(
            kFolder, [](const std::string&) {}, disk);
        if (store.fromMemoryOnly()) return 0;
        for (const char* key : kKeys) seen.push_back(store.getInt(key, -7));
        store.setInt("fuzz", 1);
        require(store.lastWriteOk());
    }
    eng::SettingsStore again(
        kFolder, [](const std::string&) {}, disk);
    require(again.opening() == eng::SettingsStore::Opening::Sound);
    require(again.getInt("fuzz", 0) == 1);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) require(again.getInt(kKeys[i], -7) == seen[i]);
    return 0;
}
