/*
 * Reads an icon set from JSON and answers lookups by name with one self-contained icon. Loading
 * goes through parse, which rejects a root without an "icons" object, and the lookups rely on that
 * check when they dereference the result of member. A lookup follows aliases to a real icon, then
 * layers boxes, flips and turns from the set's defaults up to the name asked for. The small
 * helpers treat a missing key and a value of the wrong type alike, so odd entries fall back
 * instead of throwing.
 */
#include "EmojiSet.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "BuildError.h"

namespace {
// Bounds the walk in find, so aliases that point at each other end as "not found" instead of
// looping forever.
constexpr int kMaxAliasChain = 16;

using Json = nlohmann::json;

const Json* member(const Json& value, const std::string& key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

const std::string* stringMember(const Json& value, const std::string& key) {
    const Json* v = member(value, key);
    return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

double numberOr(const Json& value, const std::string& key, double fallback) {
    const Json* v = member(value, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

bool boolOr(const Json& value, const std::string& key, bool fallback) {
    const Json* v = member(value, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// Quarter turns count modulo 4, so any whole number is reduced before it becomes an int: a huge one
// would not fit.
int quarterTurns(const Json& value) {
    // The fraction is dropped and the sign kept: 5 gives 1, 2.7 gives 2, -1 stays -1. The caller
    // brings the final sum into 0..3.
    double turns = numberOr(value, "rotate", 0);
    if (!std::isfinite(turns)) return 0;
    return static_cast<int>(std::fmod(std::trunc(turns), 4.0));
}

// Each value falls back to what the icon already holds, so calls must run from the most general
// entry to the most specific.
void applyBox(const Json& entry, EmojiIcon& icon) {
    icon.left = numberOr(entry, "left", icon.left);
    icon.top = numberOr(entry, "top", icon.top);
    icon.width = numberOr(entry, "width", icon.width);
    icon.height = numberOr(entry, "height", icon.height);
}

// The library's message without its "[json.exception.<kind>.<id>] " tag: what went wrong, and where
// when it knows (line and column).
std::string reasonOf(const Json::exception& e) {
    std::string_view what = e.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}
}  // namespace

EmojiSet EmojiSet::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError("cannot open the emoji set " + path);
    std::ostringstream text;
    // An empty file yields empty text, which parse then reports as invalid JSON.
    text << in.rdbuf();
    return parse(text.str(), path);
}

EmojiSet EmojiSet::parse(std::string_view text, const std::string& path) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        throw BuildError("the emoji set " + path + " is not valid JSON: " + reasonOf(e));
    }
    const Json* icons = member(root, "icons");
    if (!icons || !icons->is_object()) throw BuildError("the emoji set " + path + " has no \"icons\" object");
    return EmojiSet(std::move(root));
}

std::optional<EmojiIcon> EmojiSet::find(const std::string& name) const {
    const Json& icons = *member(root_, "icons");
    const Json* aliases = member(root_, "aliases");

    // Walk alias -> parent until an icon; the alias nearest the name wins for the box,
    // flips toggle and turns add up along the chain (as iconify defines it).
    std::vector<const Json*> chain;
    std::string current = name;
    const Json* iconEntry = nullptr;
    // Hop 16 is the last lookup, so an icon behind 16 aliases is still found and one behind 17 is
    // not.
    for (int hop = 0; hop <= kMaxAliasChain; ++hop) {
        iconEntry = member(icons, current);
        if (iconEntry) break;
        const Json* alias = aliases ? member(*aliases, current) : nullptr;
        if (!alias) return std::nullopt;
        const std::string* parent = stringMember(*alias, "parent");
        if (!parent) return std::nullopt;
        chain.push_back(alias);
        current = *parent;
    }
    if (!iconEntry) return std::nullopt;
    const std::string* body = stringMember(*iconEntry, "body");
    if (!body) return std::nullopt;

    EmojiIcon icon;
    icon.body = *body;
    applyBox(root_, icon);
    applyBox(*iconEntry, icon);
    // The chain was filled from the name outwards, so it is read backwards to let the nearest
    // alias overwrite the box last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        applyBox(**it, icon);
        icon.hFlip ^= boolOr(**it, "hFlip", false);
        icon.vFlip ^= boolOr(**it, "vFlip", false);
        icon.quarterTurns += quarterTurns(**it);
    }
    icon.hFlip ^= boolOr(*iconEntry, "hFlip", false);
    icon.vFlip ^= boolOr(*iconEntry, "vFlip", false);
    // The remainder can be negative in C++, hence the added 4: a sum of -1 becomes 3 clockwise
    // turns.
    icon.quarterTurns = ((icon.quarterTurns + quarterTurns(*iconEntry)) % 4 + 4) % 4;
    return icon;
}

std::vector<std::string> EmojiSet::similarNames(const std::string& name, size_t count) const {
    std::vector<std::string> found;
    // An empty string is contained in every key and would match arbitrary icons.
    if (name.empty()) return found;
    const Json& icons = *member(root_, "icons");
    for (auto it = icons.begin(); it != icons.end() && found.size() < count; ++it)
        if (it.key().find(name) != std::string::npos) found.push_back(it.key());
    return found;
}
