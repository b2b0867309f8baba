#pragma once

#include <optional>
#include <string>
#include <vector>

#include "EmojiIcon.h"
#include "JsonValue.h"

// The Fluent Emoji Flat icon set in iconify JSON form (icons.json of @iconify-json/fluent-emoji-flat).
class EmojiSet {
public:
    // Throws BuildError when the file cannot be read or is not an iconify icon set.
    static EmojiSet load(const std::string& path);

    std::optional<EmojiIcon> find(const std::string& name) const;

    // A few icon names containing `name`, to help with a typo.
    std::vector<std::string> similarNames(const std::string& name, size_t count) const;

private:
    explicit EmojiSet(JsonValue root) : root_(std::move(root)) {}

    JsonValue root_;
};
