/*
 * Swaps each emoji reference in an SVG tree for the icon's own drawing, in place. The matching
 * elements are gathered first; each is then looked up in the icon set, given a nested viewport and
 * turned into a group, and the icon's body is parsed into it, below a transform if the icon is
 * turned or flipped. The instance counter runs on across calls of expand, so the id prefixes made
 * from it differ between the icons one expander places. When an icon throws, those before it have
 * already been replaced in the tree.
 */
#include "EmojiExpander.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "BuildError.h"

namespace {
constexpr const char* kEmojiScheme = "emoji:";

const xmlChar* xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

std::string number(double value) {
    // Ten significant digits without trailing zeros, so 90.0 is written as "90".
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Visits `first`, its following siblings and all their descendants, a parent before its children.
// The links are read after the visit, so `visit` must not free or unlink the node, and children it
// adds are walked too.
void forEachElement(xmlNodePtr first, const std::function<void(xmlNodePtr)>& visit) {
    for (xmlNodePtr node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        visit(node);
        forEachElement(node->children, visit);
    }
}

// Rewrites the local references "url(#id)" inside an attribute value through `renamed`.
std::string renameUrlReferences(const std::string& value, const std::map<std::string, std::string>& renamed) {
    // With "a" renamed to "emoji1-a", "url(#a)" is copied up to and including the '#', the new id
    // is put in, and the ")" follows as the tail. Ids missing from the map are copied unchanged.
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t url = value.find("url(", pos);
        if (url == std::string::npos) break;
        size_t start = url + 4;
        while (start < value.size() && (value[start] == ' ' || value[start] == '\'' || value[start] == '"'))
            ++start;
        // Not a local reference, such as a file name: copied as it stands, and the search goes on
        // behind it.
        if (start >= value.size() || value[start] != '#') {
            out.append(value, pos, start - pos);
            pos = start;
            continue;
        }
        size_t end = value.find_first_of(")'\" ", start);
        if (end == std::string::npos) end = value.size();
        auto it = renamed.find(value.substr(start + 1, end - start - 1));
        out.append(value, pos, start + 1 - pos);
        out += it == renamed.end() ? value.substr(start + 1, end - start - 1) : it->second;
        pos = end;
    }
    out.append(value, pos, std::string::npos);
    return out;
}
}  // namespace

std::string EmojiExpander::emojiName(const xmlNode* node) {
    // An empty result means "not an emoji", which is what both callers test for.
    if (!SvgDocument::isSvgElement(node, "use")) return {};
    // The xlink form wins when an element carries both; the plain href is read only in its
    // absence. Either call returns a copy that has to be freed here.
    xmlChar* href = xmlGetNsProp(node, xml("href"), xml(SvgDocument::kXlinkNamespace));
    if (!href) href = xmlGetNoNsProp(node, xml("href"));
    if (!href) return {};
    std::string value(reinterpret_cast<const char*>(href));
    xmlFree(href);
    if (value.rfind(kEmojiScheme, 0) != 0) return {};
    return value.substr(std::strlen(kEmojiScheme));
}

bool EmojiExpander::hasEmoji(const SvgDocument& source) {
    bool found = false;
    forEachElement(source.root(), [&](xmlNodePtr node) { found = found || !emojiName(node).empty(); });
    return found;
}

void EmojiExpander::expand(SvgDocument& source) {
    // Collected before anything is replaced, so the walk does not run into freshly inserted icon
    // content. The pointers stay good because replaceUse alters the element instead of removing
    // it.
    std::vector<std::pair<xmlNodePtr, std::string>> uses;
    forEachElement(source.root(), [&](xmlNodePtr node) {
        std::string name = emojiName(node);
        if (!name.empty()) uses.emplace_back(node, name);
    });
    for (auto& [use, name] : uses) replaceUse(use, name);
}

void EmojiExpander::replaceUse(xmlNodePtr use, const std::string& name) {
    long line = xmlGetLineNo(use);
    std::optional<EmojiIcon> icon = icons_.find(name);
    if (!icon) {
        std::string reason = "unknown emoji '" + name + "'";
        std::vector<std::string> similar = icons_.similarNames(name, 4);
        for (size_t i = 0; i < similar.size(); ++i) reason += (i == 0 ? " (similar: " : ", ") + similar[i];
        if (!similar.empty()) reason += ")";
        throw BuildError(reason, line);
    }
    // Raised before the body is parsed, since renameIds builds its prefix from it: the first icon
    // placed gets "emoji1-".
    ++instance_;
    // The <use> itself turns into the wrapping group, so every attribute other than the box and the
    // reference stays exactly where the artist put it.
    xmlNodePtr viewport = addViewport(use, use, *icon);
    xmlNodeSetName(use, xml("g"));
    // Only now, because addViewport has just read the box from this same element.
    for (const char* box : {"x", "y", "width", "height", "href"}) xmlUnsetProp(use, xml(box));
    // xmlUnsetProp reaches only attributes without a namespace, so the xlink href needs its own
    // removal.
    xmlNsPtr xlink = xmlSearchNsByHref(use->doc, use, xml(SvgDocument::kXlinkNamespace));
    if (xlink) xmlUnsetNsProp(use, xlink, xml("href"));

    xmlNodePtr content = viewport;
    std::string turn;
    // Turns and flips work about the centre of the unturned box, in the icon's own units. One turn
    // of a 32 by 32 icon at 0,0 gives "rotate(90 16 16)".
    if (icon->quarterTurns != 0)
        turn = "rotate(" + number(90.0 * icon->quarterTurns) + " " + number(icon->left + icon->width / 2) +
               " " + number(icon->top + icon->height / 2) + ")";
    std::string flip;
    // Maps x to 2 * left + width - x. With left 4 and width 24 that is 32 - x, so the edges 4 and
    // 28 trade places.
    if (icon->hFlip) flip += "translate(" + number(2 * icon->left + icon->width) + " 0) scale(-1 1)";
    if (icon->vFlip)
        flip += std::string(flip.empty() ? "" : " ") + "translate(0 " + number(2 * icon->top + icon->height) +
                ") scale(1 -1)";
    // SVG applies the rightmost transform first, so the body is flipped and then turned; the other
    // order would give a different picture for an odd turn with one flip.
    std::string transform = turn + (turn.empty() || flip.empty() ? "" : " ") + flip;
    // An upright, unflipped icon needs no extra group: its body goes straight into the viewport.
    if (!transform.empty()) {
        content = xmlNewChild(viewport, viewport->ns, xml("g"), nullptr);
        xmlNewProp(content, xml("transform"), xml(transform.c_str()));
    }
    parseBody(content, *icon, name, line);
}

xmlNodePtr EmojiExpander::addViewport(xmlNodePtr group, const xmlNode* use, const EmojiIcon& icon) {
    xmlNodePtr svg = xmlNewChild(group, group->ns, xml("svg"), nullptr);
    // Declare the namespaces the icon bodies are written in right here, so they parse the same whatever
    // prefixes the source uses.
    svg->ns = xmlNewNs(svg, xml(SvgDocument::kSvgNamespace), nullptr);
    // Declared only if the prefix is not already bound to XLink here. A prefix the source uses for
    // something else is overridden for this element and its content alone.
    xmlNsPtr xlink = xmlSearchNs(group->doc, svg, xml("xlink"));
    if (!xlink || std::strcmp(reinterpret_cast<const char*>(xlink->href), SvgDocument::kXlinkNamespace) != 0)
        xmlNewNs(svg, xml(SvgDocument::kXlinkNamespace), xml("xlink"));

    // A box turned by a quarter keeps its centre and swaps its sides.
    bool swapped = icon.quarterTurns % 2 == 1;
    // An icon 40 wide and 20 high at 0,0, turned once, gets a box 20 wide and 40 high at 10,-10;
    // the centre stays at 20,10.
    double boxWidth = swapped ? icon.height : icon.width;
    double boxHeight = swapped ? icon.width : icon.height;
    double boxLeft = icon.left + (icon.width - boxWidth) / 2;
    double boxTop = icon.top + (icon.height - boxHeight) / 2;
    // Takes the artist's value from the <use>, or the fallback if it is absent or empty. Without a
    // width or height the icon is drawn at the size of its own, possibly turned, box.
    auto carry = [&](const char* name, const std::string& fallback) {
        std::string value = SvgDocument::attribute(use, name);
        xmlNewProp(svg, xml(name), xml((value.empty() ? fallback : value).c_str()));
    };
    carry("x", "0");
    carry("y", "0");
    carry("width", number(boxWidth));
    carry("height", number(boxHeight));
    std::string viewBox =
        number(boxLeft) + " " + number(boxTop) + " " + number(boxWidth) + " " + number(boxHeight);
    xmlNewProp(svg, xml("viewBox"), xml(viewBox.c_str()));
    return svg;
}

void EmojiExpander::parseBody(xmlNodePtr parent, const EmojiIcon& icon, const std::string& name, long line) {
    xmlNodePtr list = nullptr;
    // Keep libxml2 quiet: a broken body is reported once, below, with the icon's name.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
    // Parsed in the context of `parent`, so the body's prefixes resolve against the namespaces
    // addViewport declared. `parent` must therefore already hang in the tree.
    xmlParserErrors status = xmlParseInNodeContext(
        parent, icon.body.data(), static_cast<int>(icon.body.size()), XML_PARSE_NONET, &list);
    // Reset before the status is looked at, so the throw below cannot leave the silent handler
    // installed.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (status != XML_ERR_OK) {
        // Until the nodes are added to the parent they belong to this method.
        if (list) xmlFreeNodeList(list);
        throw BuildError("the body of emoji '" + name + "' is not valid XML", line);
    }
    if (!list) return;
    // The tree owns the nodes from here on. The parent was empty, so walking from `list` covers
    // this icon's nodes and no others.
    xmlAddChildList(parent, list);
    renameIds(list);
}

void EmojiExpander::renameIds(xmlNodePtr first) {
    // Icons reuse the same gradient ids for different gradients; give each placed icon its own.
    std::string prefix = "emoji" + std::to_string(instance_) + "-";
    // Two passes are needed: a reference may stand before the element it names, so all ids must be
    // known before any reference is rewritten.
    std::map<std::string, std::string> renamed;
    forEachElement(first, [&](xmlNodePtr node) {
        std::string id = SvgDocument::attribute(node, "id");
        if (id.empty()) return;
        renamed[id] = prefix + id;
        xmlSetProp(node, xml("id"), xml((prefix + id).c_str()));
    });
    if (renamed.empty()) return;
    forEachElement(first, [&](xmlNodePtr node) {
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
            xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
            if (!raw) continue;
            std::string value(reinterpret_cast<const char*>(raw));
            xmlFree(raw);
            std::string updated;
            bool isHref = std::strcmp(reinterpret_cast<const char*>(attr->name), "href") == 0;
            // An href is a bare "#id" and is compared whole; other values, style included, are
            // searched for url(#id).
            if (isHref && value.size() > 1 && value[0] == '#' && renamed.count(value.substr(1)))
                updated = "#" + renamed[value.substr(1)];
            else
                updated = renameUrlReferences(value, renamed);
            // Setting an existing attribute keeps its node, so the loop can go on from `attr`.
            if (updated != value) xmlSetNsProp(node, attr->ns, attr->name, xml(updated.c_str()));
        }
    });
}
