/*
 * Turns plist XML into a ParticleDefinition. load() reads the bytes and hands them to parse(),
 * which flattens the top dictionary into a map of strings, frees the XML tree and only then
 * converts the strings. The result starts from the struct's defaults, so an absent key or an
 * unreadable number leaves the default in place. Numbers that were rejected or clamped are
 * described in the optional problems list, and parsing goes on after them.
 */
#include "engine/nodes/ParticleDefinition.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

namespace eng {

namespace {

std::string textOf(xmlNode* n) {
    // libxml2 returns a newly allocated string that the caller must free, so it is copied first; a
    // null result becomes empty text.
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

bool named(xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE &&
           xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

xmlNode* nextElement(xmlNode* n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

// The result is a view into the caller's text and must not outlive it; all-blank input gives an
// empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A finite decimal number and nothing else.
std::optional<float> finiteNumber(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // A stream in the classic locale reads the same numbers whatever the player's locale, and also in
    // the browser build, whose standard library has no floating-point from_chars.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    float v = 0;
    in >> std::noskipws >> v;
    // Reading stops at the first character that cannot belong to the number, so without the
    // end-of-text check "12 px" would pass as 12.
    if (in.fail() || in.peek() != std::char_traits<char>::eof() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The range a value can have without eating the frame or asking the renderer for the impossible. Far
// wider than any effect we draw: a 640 x 1096 screen, effects of a few seconds.
struct Range {
    const char* key;
    float ParticleDefinition::*field;
    float low, high;
};

constexpr float kMaxSize = 2048;
constexpr float kMaxSeconds = 600;

// Each row ties a plist key to the float member it fills, and parse() walks the table, so a
// further float field needs a row here to be read. The low end of -1 for duration and emissionRate
// keeps their special negative meaning after clamping.
const Range kRanges[] = {
    {"duration", &ParticleDefinition::duration, -1, kMaxSeconds},
    {"emissionRate", &ParticleDefinition::emissionRate, -1, 10000},
    {"lifetime", &ParticleDefinition::lifetime, 0, kMaxSeconds},
    {"lifetimeVariance", &ParticleDefinition::lifetimeVariance, 0, kMaxSeconds},
    {"speed", &ParticleDefinition::speed, -100000, 100000},
    {"speedVariance", &ParticleDefinition::speedVariance, 0, 100000},
    {"angle", &ParticleDefinition::angle, -36000, 36000},
    {"angleVariance", &ParticleDefinition::angleVariance, 0, 36000},
    {"gravityX", &ParticleDefinition::gravityX, -100000, 100000},
    {"gravityY", &ParticleDefinition::gravityY, -100000, 100000},
    {"sourceVarianceX", &ParticleDefinition::sourceVarianceX, 0, 10000},
    {"sourceVarianceY", &ParticleDefinition::sourceVarianceY, 0, 10000},
    {"startSize", &ParticleDefinition::startSize, 0, kMaxSize},
    {"startSizeVariance", &ParticleDefinition::startSizeVariance, 0, kMaxSize},
    {"endSize", &ParticleDefinition::endSize, 0, kMaxSize},
    {"endSizeVariance", &ParticleDefinition::endSizeVariance, 0, kMaxSize},
    {"startSpin", &ParticleDefinition::startSpin, -36000, 36000},
    {"startSpinVariance", &ParticleDefinition::startSpinVariance, 0, 36000},
    {"endSpin", &ParticleDefinition::endSpin, -36000, 36000},
    {"endSpinVariance", &ParticleDefinition::endSpinVariance, 0, 36000},
};

constexpr int kMaxParticles = 2000;

std::string shown(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// A negative emissionRate spreads the particle limit over one lifetime: 100 particles living 2 s
// give 50 a second. A lifetime of 0 yields a rate of 0 instead of a division by zero, and then
// nothing is emitted.
float ParticleDefinition::rate() const {
    if (emissionRate >= 0) return emissionRate;
    return lifetime > 0 ? static_cast<float>(maxParticles) / lifetime : 0.f;
}

std::optional<ParticleDefinition> ParticleDefinition::load(const std::filesystem::path& file,
                                                           std::vector<std::string>* problems) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), problems);
}

std::optional<ParticleDefinition> ParticleDefinition::parse(const std::string& xml,
                                                            std::vector<std::string>* problems) {
    // No network access and no entity expansion: a definition file is data, nothing more.
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "particles.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return std::nullopt;
    std::map<std::string, std::string> values;
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* dict = nullptr;
    if (named(root, "plist"))
        dict = nextElement(root->children);
    else if (named(root, "dict"))
        dict = root;
    if (!named(dict, "dict")) {
        xmlFreeDoc(doc);
        return std::nullopt;
    }
    // In a plist dictionary a key and its value are siblings, so each round takes a key, reads the
    // next element as its value and resumes after that. For a repeated key the last value wins.
    for (xmlNode* k = nextElement(dict->children); k; k = nextElement(k->next)) {
        if (!named(k, "key")) continue;
        xmlNode* v = nextElement(k->next);
        if (!v) break;
        // Plist booleans are empty elements whose name is the value, so they are turned into text
        // that the map can hold.
        std::string value = named(v, "true") ? "1" : named(v, "false") ? "0" : textOf(v);
        values[textOf(k)] = value;
        k = v;
    }
    xmlFreeDoc(doc);

    ParticleDefinition d;
    auto problem = [&](std::string text) {
        if (problems) problems->push_back(std::move(text));
    };
    for (const Range& r : kRanges) {
        auto it = values.find(r.key);
        if (it == values.end()) continue;
        const auto v = finiteNumber(it->second);
        if (!v) {
            problem(std::string(r.key) + " '" + std::string(trimmed(it->second)) +
                    "' is not a finite number");
            continue;
        }
        d.*r.field = std::clamp(*v, r.low, r.high);
        // The comparison after the clamp detects a change: a startSize of 5000 is stored as 2048
        // and reported.
        if (d.*r.field != *v)
            problem(std::string(r.key) + " " + shown(*v) + " is out of range, " + shown(d.*r.field) +
                    " used");
    }
    // Numbers go into a copy that is committed only at the end, so one bad word leaves the whole
    // default colour untouched. Components without a word keep their defaults: "1 0.5 0" sets red,
    // green and blue but not alpha.
    auto color = [&](const char* key, ColorF& out) {
        auto it = values.find(key);
        if (it == values.end()) return;
        std::istringstream words(it->second);
        float* parts[] = {&out.r, &out.g, &out.b, &out.a};
        ColorF read = out;
        float* readParts[] = {&read.r, &read.g, &read.b, &read.a};
        std::string word;
        bool clamped = false;
        for (int i = 0; i < 4 && words >> word; ++i) {
            const auto v = finiteNumber(word);
            if (!v) {
                problem(std::string(key) + " '" + it->second + "' is not four finite numbers");
                return;
            }
            *readParts[i] = std::clamp(*v, 0.f, 1.f);
            if (*readParts[i] != *v) clamped = true;
        }
        if (clamped) problem(std::string(key) + " '" + it->second + "' goes beyond 0..1, clamped");
        for (int i = 0; i < 4; ++i) *parts[i] = *readParts[i];
    };
    color("startColor", d.startColor);
    color("startColorVariance", d.startColorVariance);
    color("endColor", d.endColor);
    color("endColorVariance", d.endColorVariance);
    if (auto it = values.find("texture"); it != values.end()) d.texture = it->second;
    if (auto it = values.find("maxParticles"); it != values.end()) {
        const std::string_view text = trimmed(it->second);
        long long n = 0;
        // On overflow from_chars still moves ptr past all the digits but leaves n unchanged. A
        // number of twenty nines therefore passes the end check, unlike "12x", and n has to be
        // filled in from the sign below.
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || ptr != text.data() + text.size() ||
            (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
            problem("maxParticles '" + std::string(text) + "' is not a whole number");
        } else {
            const bool huge = ec == std::errc::result_out_of_range;
            if (huge) n = text[0] == '-' ? 0 : kMaxParticles;
            // A typo must not eat the frame.
            d.maxParticles = static_cast<int>(std::clamp<long long>(n, 0, kMaxParticles));
            // The overflow flag is tested separately because n was already replaced by a limit and
            // equals the clamped value.
            if (huge || d.maxParticles != n)
                problem("maxParticles " + std::string(text) + " is out of range, " +
                        std::to_string(d.maxParticles) + " used");
        }
    }
    // Matches the "1" that a true element became above; any other text turns additive blending
    // off.
    if (auto it = values.find("additive"); it != values.end()) d.additive = it->second == "1";
    return d;
}

}  // namespace eng
