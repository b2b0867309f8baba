#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EmojiIcon.h"

// The Fluent Emoji Flat icon set in iconify JSON form (icons.json of @iconify-json/fluent-emoji-flat).
class EmojiSet {
public:
    // Throws BuildError when the file cannot be read or is not an iconify icon set.
    static EmojiSet load(const std::string& path);

    // The set from the text of its file; `path` only names the file in a BuildError.
    static EmojiSet parse(std::string_view text, const std::string& path);

    std::optional<EmojiIcon> find(const std::string& name) const;

    // A few icon names containing `name`, to help with a typo.
    std::vector<std::string> similarNames(const std::string& name, size_t count) const;

private:
    explicit EmojiSet(nlohmann::json root) : root_(std::move(root)) {}

    nlohmann::json root_;
};
