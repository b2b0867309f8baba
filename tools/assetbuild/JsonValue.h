/*
 * Holds a JSON value as a kind plus one field per sort of content, of which only the field
 * matching the kind has meaning, with lookups that fall back instead of failing.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

// A parsed JSON value. Only what the icon set needs: objects are looked up by key.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // Null for a missing key and for a value that is no object. The pointer leads into this
    // value's own map.
    const JsonValue* member(const std::string& key) const {
        if (kind != Kind::Object) return nullptr;
        auto it = members.find(key);
        return it == members.end() ? nullptr : &it->second;
    }

    double numberOr(const std::string& key, double fallback) const {
        const JsonValue* v = member(key);
        // A value of the wrong kind counts as missing.
        return v && v->kind == Kind::Number ? v->number : fallback;
    }

    bool boolOr(const std::string& key, bool fallback) const {
        const JsonValue* v = member(key);
        return v && v->kind == Kind::Bool ? v->boolean : fallback;
    }
};
