/*
 * Turns the marked top-level groups of a source into picture jobs, in document order. find() looks
 * only at direct children of the root, so nested groups are not pictures of their own. Its tests
 * run in a fixed order: unmarked groups and drafts are skipped first, and only what remains can
 * raise an error, so a draft with a bad id or both classes does not stop the build.
 */
#include "PictureList.h"

#include <map>
#include <set>
#include <sstream>

#include "BuildError.h"

namespace {
// Splits at whitespace, so whole words are compared: "layers" does not count as "layer".
std::set<std::string> classTokens(const std::string& value) {
    std::set<std::string> tokens;
    std::istringstream in(value);
    std::string token;
    while (in >> token) tokens.insert(token);
    return tokens;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

bool PictureList::isSafeFileStem(const std::string& id) {
    // The id becomes a file name in the output folder: letters, digits, '_' and '-' only, so no id can
    // name a path elsewhere or a hidden file.
    if (id.empty() || id.size() > 120 || !isAsciiLetter(id[0])) return false;
    for (char c : id)
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '-') return false;
    return true;
}

std::vector<PictureJob> PictureList::find(const SvgDocument& source) {
    std::vector<PictureJob> pictures;
    std::map<std::string, long> firstLine;
    for (xmlNodePtr node = source.root()->children; node; node = node->next) {
        if (!SvgDocument::isSvgElement(node, "g")) continue;
        std::set<std::string> classes = classTokens(SvgDocument::attribute(node, "class"));
        bool layer = classes.count("layer") > 0;
        bool item = classes.count("item") > 0;
        if (!layer && !item) continue;
        long line = xmlGetLineNo(node);
        std::string id = SvgDocument::attribute(node, "id");
        if (id.empty() || !isAsciiLetter(id[0])) continue;  // groups whose id starts otherwise are drafts
        if (layer && item) throw BuildError("group '" + id + "' has both class layer and class item", line);
        if (!isSafeFileStem(id))
            throw BuildError("group id '" + id + "' cannot be a file name (use letters, digits, '_' and '-')",
                             line);
        auto [it, inserted] = firstLine.emplace(id, line);
        if (!inserted)
            throw BuildError(
                "group id '" + id + "' is used twice (first on line " + std::to_string(it->second) + ")",
                line);
        PictureJob spec;
        spec.id = id;
        spec.jpg = classes.count("jpg") > 0;
        spec.fileName = id + (spec.jpg ? ".jpg" : ".png");
        spec.layer = layer;
        spec.line = line;
        pictures.push_back(std::move(spec));
    }
    return pictures;
}
