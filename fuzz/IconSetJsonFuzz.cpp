// Any bytes as the icon set's JSON: read as an icon set, from memory and from a file as the builder
// does, its icons looked up; a bad set is a build error, never a crash nor any other exception.
#include <cstdint>
#include <string>
#include <string_view>

#include "BuildError.h"
#include "EmojiSet.h"
#include "fuzz/FuzzSupport.h"

namespace {
void lookUp(const EmojiSet& set) {
    for (const char* name : {"box", "pointing-left", "tall", "", "sea-box"}) (void)set.find(name);
    (void)set.similarNames("o", 3);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        lookUp(EmojiSet::parse(std::string_view(reinterpret_cast<const char*>(data), size), "icons.json"));
    } catch (const BuildError&) {
    }
    const auto path = fuzz::asFile("icons.json", data, size);
    try {
        lookUp(EmojiSet::load(path.string()));
    } catch (const BuildError&) {
    }
    return 0;
}
