// Any bytes as the icon set's JSON: read as an icon set (or rejected with a build error), its icons
// looked up, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "BuildError.h"
#include "EmojiSet.h"
#include "JsonReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)JsonReader::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const BuildError&) {
    }
    const auto path = fuzz::asFile("icons.json", data, size);
    try {
        EmojiSet set = EmojiSet::load(path.string());
        for (const char* name : {"box", "pointing-left", "tall", "", "sea-box"}) (void)set.find(name);
        (void)set.similarNames("o", 3);
    } catch (const BuildError&) {
    }
    return 0;
}
