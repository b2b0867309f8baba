/*
 * Parses JSON text into a tree of values in one forward pass. The read methods start at the shared
 * position and leave it just behind what they took; readValue picks the next one by a single
 * character, and objects and arrays call it again one level deeper. The first error throws, so no
 * partial tree gets out. String bytes from 0x80 up are copied without checking that they form
 * valid UTF-8.
 */
#include "JsonReader.h"

#include <cstdlib>
#include <string>

#include "BuildError.h"

namespace {
// Bounds the recursion, so deeply nested input ends in an error instead of exhausting the stack.
// The outermost value has depth 0, and depth 64 is still read.
constexpr int kMaxDepth = 64;

// 0x20AC takes the three-byte branch and becomes E2 82 AC. appendEscape passes no surrogates and
// nothing above 0x10FFFF, so four bytes are enough.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
}  // namespace

JsonValue JsonReader::parse(std::string_view text) {
    JsonReader reader(text);
    JsonValue value = reader.readValue(0);
    // White space may follow the value; anything else is an error.
    reader.skipSpace();
    if (reader.pos_ != text.size()) reader.fail("unexpected text after the value");
    return value;
}

void JsonReader::fail(const char* what) const {
    // The offset is where reading stopped, which can be just behind the offending character.
    throw BuildError("JSON error at byte " + std::to_string(pos_) + ": " + what);
}

void JsonReader::skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
        ++pos_;
}

JsonValue JsonReader::readValue(int depth) {
    if (depth > kMaxDepth) fail("nested too deeply");
    skipSpace();
    JsonValue value;
    // At the end of the text peek gives '\0', which lands in readNumber and fails there with
    // "expected a value".
    switch (peek()) {
        case '{':
            return readObject(depth);
        case '[':
            return readArray(depth);
        case '"':
            value.kind = JsonValue::Kind::String;
            value.text = readString();
            return value;
        case 't':
            expectWord("true");
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
            return value;
        case 'f':
            expectWord("false");
            value.kind = JsonValue::Kind::Bool;
            return value;
        case 'n':
            // A new JsonValue is already Null, so only the word has to be checked.
            expectWord("null");
            return value;
        default:
            return readNumber();
    }
}

JsonValue JsonReader::readObject(int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::Object;
    ++pos_;  // '{'
    skipSpace();
    if (peek() == '}') {
        ++pos_;
        return value;
    }
    for (;;) {
        skipSpace();
        if (peek() != '"') fail("expected a key");
        std::string key = readString();
        skipSpace();
        if (peek() != ':') fail("expected ':'");
        ++pos_;
        // When a key is repeated, the last value wins.
        value.members.insert_or_assign(std::move(key), readValue(depth + 1));
        skipSpace();
        // After a comma the loop insists on another key, so a trailing comma is refused.
        if (peek() == ',') {
            ++pos_;
            continue;
        }
        if (peek() == '}') {
            ++pos_;
            return value;
        }
        fail("expected ',' or '}'");
    }
}

JsonValue JsonReader::readArray(int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::Array;
    ++pos_;  // '['
    skipSpace();
    if (peek() == ']') {
        ++pos_;
        return value;
    }
    for (;;) {
        // Called straight after a comma too, so "[1,]" fails on the ']'.
        value.items.push_back(readValue(depth + 1));
        skipSpace();
        if (peek() == ',') {
            ++pos_;
            continue;
        }
        if (peek() == ']') {
            ++pos_;
            return value;
        }
        fail("expected ',' or ']'");
    }
}

JsonValue JsonReader::readNumber() {
    size_t start = pos_;
    if (peek() == '-') ++pos_;
    // Reports whether at least one digit was read; this is what refuses "-", "1." and "1e".
    auto digits = [&] {
        size_t from = pos_;
        while (peek() >= '0' && peek() <= '9') ++pos_;
        return pos_ > from;
    };
    if (!digits()) fail("expected a value");
    if (peek() == '.') {
        ++pos_;
        if (!digits()) fail("bad number");
    }
    if (peek() == 'e' || peek() == 'E') {
        ++pos_;
        if (peek() == '+' || peek() == '-') ++pos_;
        if (!digits()) fail("bad number");
    }
    JsonValue value;
    value.kind = JsonValue::Kind::Number;
    // The extent is settled by the checks above, as strtod alone would also take forms like "inf"
    // or hex. The copy supplies the terminating null that a string_view does not have.
    value.number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    return value;
}

std::string JsonReader::readString() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
        if (pos_ >= text_.size()) fail("unterminated string");
        char c = text_[pos_++];
        if (c == '"') return out;
        // Without the cast, bytes of 0x80 and up would be negative where char is signed, and UTF-8
        // text would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
        if (c == '\\')
            appendEscape(out);
        else
            out += c;
    }
}

// Entered just behind the backslash.
void JsonReader::appendEscape(std::string& out) {
    if (pos_ >= text_.size()) fail("unterminated string");
    char c = text_[pos_++];
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u': {
            unsigned code = readHex4();
            if (code >= 0xD800 && code < 0xDC00) {
                if (text_.substr(pos_, 2) != "\\u") fail("lone surrogate");
                pos_ += 2;
                unsigned low = readHex4();
                if (low < 0xDC00 || low >= 0xE000) fail("bad surrogate pair");
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code < 0xE000) {
                // A second half with no first half before it.
                fail("lone surrogate");
            }
            appendUtf8(out, code);
            return;
        }
        default:
            fail("bad escape");
    }
}

unsigned JsonReader::readHex4() {
    // Checked once up front, so the loop can index without testing for the end.
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_++];
        // Makes room for the next digit, the highest coming first: "00e9" ends as 0xE9.
        code <<= 4;
        if (c >= '0' && c <= '9')
            code |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            code |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            code |= static_cast<unsigned>(c - 'A' + 10);
        else
            fail("bad \\u escape");
    }
    return code;
}

void JsonReader::expectWord(std::string_view word) {
    // substr is cut short at the end of the text, so a truncated word simply compares unequal.
    // What follows the word is left to the caller: "nullx" fails there.
    if (text_.substr(pos_, word.size()) != word) fail("expected a value");
    pos_ += word.size();
}
