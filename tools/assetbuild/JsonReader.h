/*
 * Declares a parser used only through its static entry point, which makes one short-lived reader
 * per text.
 */
#pragma once

#include <string_view>

#include "JsonValue.h"

// Strict recursive-descent JSON parser (RFC 8259). Throws BuildError with the byte offset on bad input.
class JsonReader {
public:
    static JsonValue parse(std::string_view text);

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    JsonValue readValue(int depth);
    JsonValue readObject(int depth);
    JsonValue readArray(int depth);
    JsonValue readNumber();
    std::string readString();
    void appendEscape(std::string& out);
    unsigned readHex4();
    void expectWord(std::string_view word);
    void skipSpace();
    // No caller expects '\0', so running off the end fails like any wrong character.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    [[noreturn]] void fail(const char* what) const;

    // Not a copy: the caller's text must last until parse returns.
    std::string_view text_;
    size_t pos_ = 0;
};
