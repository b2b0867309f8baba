#pragma once

#include <map>
#include <string>

#include "EmojiIcon.h"
#include "EmojiSet.h"
#include "SvgDocument.h"

// Replaces every <use href="emoji:NAME" x y width height .../> by the icon drawn into that box:
// the <use> becomes a <g> keeping its other attributes (transform, opacity, class, style, filter ...)
// around a nested <svg x y width height viewBox> holding the icon's body.
class EmojiExpander {
public:
    static bool hasEmoji(const SvgDocument& source);

    explicit EmojiExpander(const EmojiSet& icons) : icons_(icons) {}

    // Throws BuildError naming the icon and the line of an unknown or broken icon.
    void expand(SvgDocument& source);

private:
    static std::string emojiName(const xmlNode* node);
    void replaceUse(xmlNodePtr use, const std::string& name);
    xmlNodePtr addViewport(xmlNodePtr group, const xmlNode* use, const EmojiIcon& icon);
    void parseBody(xmlNodePtr parent, const EmojiIcon& icon, const std::string& name, long line);
    void renameIds(xmlNodePtr first);

    const EmojiSet& icons_;
    int instance_ = 0;
};
