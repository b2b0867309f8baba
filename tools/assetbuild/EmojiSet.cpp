/*
 * Keeps the parsed icon JSON and resolves names against it. Loading makes sure there is an "icons"
 * object, which both lookups then use without testing. A lookup follows aliases to a real icon and
 * layers the set's, the icon's and the aliases' settings over the built-in defaults; an unknown
 * name, a broken entry or too long a chain gives no icon instead of an error.
 */
#include "EmojiSet.h"

#include <fstream>
#include <sstream>

#include "BuildError.h"
#include "JsonReader.h"

namespace {
// Up to 16 aliases may stand before the icon; the limit also ends a chain that loops back on
// itself.
constexpr int kMaxAliasChain = 16;

// A missing or non-numeric field leaves the value already in `icon`, which is what lets the calls
// in find be layered.
void applyBox(const JsonValue& entry, EmojiIcon& icon) {
    icon.left = entry.numberOr("left", icon.left);
    icon.top = entry.numberOr("top", icon.top);
    icon.width = entry.numberOr("width", icon.width);
    icon.height = entry.numberOr("height", icon.height);
}
}  // namespace

EmojiSet EmojiSet::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError("cannot open the emoji set " + path);
    std::ostringstream text;
    text << in.rdbuf();
    JsonValue root;
    try {
        root = JsonReader::parse(text.str());
    } catch (const BuildError& e) {
        // The reader knows only a byte offset, so the path is added here.
        throw BuildError("the emoji set " + path + " is not valid: " + e.what());
    }
    const JsonValue* icons = root.member("icons");
    if (!icons || icons->kind != JsonValue::Kind::Object)
        throw BuildError("the emoji set " + path + " has no \"icons\" object");
    return EmojiSet(std::move(root));
}

std::optional<EmojiIcon> EmojiSet::find(const std::string& name) const {
    const JsonValue* icons = root_.member("icons");
    const JsonValue* aliases = root_.member("aliases");

    // Walk alias -> parent until an icon; the alias nearest the name wins for the box,
    // flips toggle and turns add up along the chain (as iconify defines it).
    std::vector<const JsonValue*> chain;
    std::string current = name;
    const JsonValue* iconEntry = nullptr;
    for (int hop = 0; hop <= kMaxAliasChain; ++hop) {
        iconEntry = icons->member(current);
        if (iconEntry) break;
        const JsonValue* alias = aliases ? aliases->member(current) : nullptr;
        if (!alias) return std::nullopt;
        const JsonValue* parent = alias->member("parent");
        if (!parent || parent->kind != JsonValue::Kind::String) return std::nullopt;
        chain.push_back(alias);
        current = parent->text;
    }
    if (!iconEntry) return std::nullopt;
    const JsonValue* body = iconEntry->member("body");
    if (!body || body->kind != JsonValue::Kind::String) return std::nullopt;

    EmojiIcon icon;
    icon.body = body->text;
    applyBox(root_, icon);
    applyBox(*iconEntry, icon);
    // Runs from the alias next to the icon back to the one asked for, so the latter writes its box
    // last and wins.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        applyBox(**it, icon);
        icon.hFlip ^= (*it)->boolOr("hFlip", false);
        icon.vFlip ^= (*it)->boolOr("vFlip", false);
        icon.quarterTurns += static_cast<int>((*it)->numberOr("rotate", 0));
    }
    icon.hFlip ^= iconEntry->boolOr("hFlip", false);
    icon.vFlip ^= iconEntry->boolOr("vFlip", false);
    // Brings any sum into 0..3, negative ones too: 5 becomes 1 and -1 becomes 3.
    icon.quarterTurns =
        ((icon.quarterTurns + static_cast<int>(iconEntry->numberOr("rotate", 0))) % 4 + 4) % 4;
    return icon;
}

std::vector<std::string> EmojiSet::similarNames(const std::string& name, size_t count) const {
    std::vector<std::string> found;
    if (name.empty()) return found;
    // Goes through the icons in key order, not by closeness; aliases are not searched, and case
    // matters.
    for (const auto& [key, value] : root_.member("icons")->members) {
        if (found.size() >= count) break;
        if (key.find(name) != std::string::npos) found.push_back(key);
    }
    return found;
}
