// The particle definitions are read by the engine with silent defaults for anything it does not know, so a
// misspelt key or a missing texture would only show as a dull effect. Check them here instead.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RendererRun.h"

namespace fs = std::filesystem;

namespace {
// CHALK_ASSET_SOURCES has to expand to the folder that holds "particles" with the definitions and
// "pictures" with particles.svg.
const fs::path kAssets = CHALK_ASSET_SOURCES;

enum class Type { Integer, Real, String, Bool, Color };

// The keys a definition may use, each with the type its value must have. Names are matched
// exactly, capitals included, and one that is not in the table fails the test, so a new key has to
// be entered here as well.
const std::map<std::string, Type> kKeys = {
    {"texture", Type::String},       {"maxParticles", Type::Integer},
    {"duration", Type::Real},        {"emissionRate", Type::Real},
    {"lifetime", Type::Real},        {"lifetimeVariance", Type::Real},
    {"speed", Type::Real},           {"speedVariance", Type::Real},
    {"angle", Type::Real},           {"angleVariance", Type::Real},
    {"gravityX", Type::Real},        {"gravityY", Type::Real},
    {"sourceVarianceX", Type::Real}, {"sourceVarianceY", Type::Real},
    {"startSize", Type::Real},       {"startSizeVariance", Type::Real},
    {"endSize", Type::Real},         {"endSizeVariance", Type::Real},
    {"startSpin", Type::Real},       {"startSpinVariance", Type::Real},
    {"endSpin", Type::Real},         {"endSpinVariance", Type::Real},
    {"startColor", Type::Color},     {"startColorVariance", Type::Color},
    {"endColor", Type::Color},       {"endColorVariance", Type::Color},
    {"additive", Type::Bool},
};

// The node must not be null. The type is tested first, so text and comment nodes are turned away
// before their names are looked at.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// libxml2 hands over a copy that the caller has to release with xmlFree, so the text is copied
// into the string first. A null result becomes an empty string.
std::string textOf(const xmlNode* node) {
    xmlChar* raw = xmlNodeGetContent(node);
    std::string text = raw ? reinterpret_cast<const char*>(raw) : "";
    xmlFree(raw);
    return text;
}

// The line breaks and indentation between tags are nodes of their own and are skipped here. The
// search begins with the given node itself, so callers pass children or next. Null in gives null
// out.
const xmlNode* nextElement(const xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

// The number has to fill the whole text apart from white space: "1.5" passes, "1.5x" and "" do
// not. fail() is asked first, because skipping white space at the end of the input can set the
// fail state by itself.
bool isNumber(const std::string& text) {
    std::istringstream in(text);
    double number;
    in >> number;
    return !in.fail() && (in >> std::ws).eof();
}

// Returns a description of what is wrong with the value, or "" when it fits.
std::string checkValue(Type type, const xmlNode* value) {
    std::string text = textOf(value);
    switch (type) {
        // Digits only, so a sign or a decimal point is refused.
        case Type::Integer:
            return named(value, "integer") && text.find_first_not_of("0123456789") == std::string::npos
                       ? ""
                       : "expected <integer>";
        // A whole number may also be written as <integer>.
        case Type::Real:
            if (!named(value, "real") && !named(value, "integer")) return "expected <real>";
            return isNumber(text) ? "" : "not a number: " + text;
        case Type::String:
            return named(value, "string") && !text.empty() ? "" : "expected a non-empty <string>";
        // The element's name is the value, so its text is not looked at.
        case Type::Bool:
            return named(value, "true") || named(value, "false") ? "" : "expected <true/> or <false/>";
        case Type::Color: {
            if (!named(value, "string")) return "expected <string>\"r g b a\"";
            std::istringstream in(text);
            std::vector<double> parts;
            double part;
            while (in >> part) parts.push_back(part);
            // Reading stops at the end of the text or at the first thing that is not a number. "1
            // 0.5 0 1" reaches the end with four parts; "1 0.5 0 x" stops early and is refused, as
            // are three or five numbers.
            if (!in.eof() || parts.size() != 4) return "expected four numbers \"r g b a\"";
            for (double p : parts)
                if (p < 0 || p > 1) return "colour parts are 0..1";
            return "";
        }
    }
    return "unknown type";
}

// Asks the renderer itself for the names, so they are the ones the build would give. The folder
// can go before the names are read, because the output is already held in run.out. If the folder
// cannot be made the set is empty, which the test reports.
std::set<std::string> particleTextures() {
    std::string scratch = (fs::temp_directory_path() / "chalk-particles-XXXXXX").string();
    if (!mkdtemp(scratch.data())) return {};
    RendererRun run =
        RendererRun::start({"--list", (kAssets / "pictures" / "particles.svg").string()}, scratch);
    fs::remove_all(scratch);
    std::set<std::string> names;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) names.insert(line);
    return names;
}

std::vector<fs::path> definitions() {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(kAssets / "particles"))
        if (entry.path().extension() == ".plist") paths.push_back(entry.path());
    return paths;
}

TEST(ParticleDefinitions, UseOnlyKnownKeysWithValuesOfTheirType) {
    std::vector<fs::path> paths = definitions();
    ASSERT_FALSE(paths.empty());
    std::set<std::string> textures = particleTextures();
    ASSERT_FALSE(textures.empty()) << "particles.svg lists no pictures";
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.filename().string());
        // XML_PARSE_NONET keeps libxml2 from fetching anything over the network, such as a DTD the
        // document refers to.
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr) << "not well-formed XML";
        const xmlNode* root = xmlDocGetRootElement(doc);
        ASSERT_TRUE(named(root, "plist"));
        const xmlNode* dict = nextElement(root->children);
        ASSERT_TRUE(dict && named(dict, "dict"));
        EXPECT_EQ(nextElement(dict->next), nullptr) << "one top-level <dict>";
        std::set<std::string> seen;
        // Stands in when a definition has no texture key, so this name too must be a picture of
        // particles.svg.
        std::string texture = "p_dot.png";
        // Keys and values alternate as siblings. The body sets key to the value it has just
        // checked, so the step here lands on the element after that value, which must be the next
        // key.
        for (const xmlNode* key = nextElement(dict->children); key; key = nextElement(key->next)) {
            ASSERT_TRUE(named(key, "key"));
            std::string name = textOf(key);
            const xmlNode* value = nextElement(key->next);
            ASSERT_NE(value, nullptr) << name << " has no value";
            auto known = kKeys.find(name);
            EXPECT_NE(known, kKeys.end()) << "unknown key " << name;
            EXPECT_TRUE(seen.insert(name).second) << name << " given twice";
            // An unknown key has been reported but does not end the test, so the rest of the
            // definition is still checked. There is no type to hold its value against.
            if (known != kKeys.end()) {
                EXPECT_EQ(checkValue(known->second, value), "") << name;
            }
            if (name == "texture") texture = textOf(value);
            key = value;
        }
        EXPECT_TRUE(textures.count(texture)) << texture << " is not a picture of particles.svg";
        // The nodes belong to the document, so it is released only after the last of them has been
        // used.
        xmlFreeDoc(doc);
    }
}
}  // namespace
