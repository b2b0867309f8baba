// One damage to a settings file the store wrote (a flipped bit, a byte changed, lost or added, a cut,
// a block of zeros): the store opens it and every value it reads is the one that was saved, or the key
// reads as absent. No damage may make a wrong number show.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "support/CrashingDisk.h"

namespace {

const std::filesystem::path kFolder = "/save";
constexpr int kAbsent = -424242;

// The progress of a child who has played a while: every key the game saves.
const std::vector<std::pair<std::string, int>> kSaved = {
    {"coin", 1000},   {"COINS", 100},        {"level", 6},       {"DAY", 7},      {"ARRVAL", 7},
    {"DBCOUNT", 3},   {"LASTDAY", 20270103}, {"note1", 50},      {"note2", 60},   {"sticker1", 50},
    {"sticker2", 60}, {"design1", 50},       {"design2", 60},    {"blush1", 50},  {"blush2", 60},
    {"blush3", 80},   {"blush4", 100},       {"eye_shade1", 50}, {"crown11", 80}, {"stick11", 100},
    {"stick14", 100}};

void require(bool ok) {
    if (!ok) std::abort();
}

std::string savedFile() {
    testing_support::CrashingDisk disk;
    {
        eng::SettingsStore store(
            kFolder, [](const std::string&) {}, disk);
        eng::SettingsStore::Group together(store);
        for (const auto& [key, value] : kSaved) store.setInt(key, value);
    }
    return disk.contentsOf(kFolder / "settings.txt");
}

// The input picks one damage: its kind, where, and with what.
std::string damaged(std::string file, const std::uint8_t* data, std::size_t size) {
    if (size < 4 || file.empty()) return file;
    const std::size_t at = (std::size_t{data[1]} << 8 | data[2]) % file.size();
    const auto with = static_cast<char>(data[3]);
    switch (data[0] % 6) {
        case 0:
            file[at] = static_cast<char>(file[at] ^ (1 << (data[3] % 8)));
            break;
        case 1:
            file[at] = with;
            break;
        case 2:
            file.erase(at, 1);
            break;
        case 3:
            file.insert(at, 1, with);
            break;
        case 4:
            file.resize(at);
            break;
        default:
            file.replace(at, std::min<std::size_t>(16, file.size() - at), 16, '\0');
            break;
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string good = savedFile();
    const std::string file = damaged(good, data, size);
    testing_support::CrashingDisk disk;
    disk.makeFolders(kFolder);
    const int fd = disk.createNew(kFolder / "settings.txt");
    disk.write(fd, file.data(), file.size());
    disk.sync(fd);
    disk.close(fd);
    disk.syncFolder(kFolder);
    eng::SettingsStore store(
        kFolder, [](const std::string&) {}, disk);
    for (const auto& [key, value] : kSaved) {
        const int read = store.getInt(key, kAbsent);
        require(read == kAbsent || read == value);
    }
    return 0;
}
