// Any bytes as a picture source of the asset builder: loaded, its icon references expanded from a small
// icon set and written out again, or rejected with a build error, never a crash.
#include <cstdint>
#include <string>

#include "BuildError.h"
#include "EmojiExpander.h"
#include "EmojiSet.h"
#include "SvgDocument.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const EmojiSet icons = EmojiSet::load(CHALK_FUZZ_ICON_SET);
    const auto path = fuzz::asFile("source.svg", data, size);
    try {
        SvgDocument doc = SvgDocument::load(path.string());
        if (EmojiExpander::hasEmoji(doc)) EmojiExpander(icons).expand(doc);
        (void)doc.serialize();
    } catch (const BuildError&) {
    }
    return 0;
}
