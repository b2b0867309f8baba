// The drawings shared by several screens (assets/pictures/shared/*.svg) are used by reference. A
// reference that names no part, or a part that itself refers on, is dropped without a word when the
// screen is rendered (the renderer does not follow a referenced file's own references), so the
// teacher would silently lose her bun. This checks every such reference of every picture source.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(CHALK_ASSET_SOURCES) / "pictures";
constexpr const char* kShared = "shared/";

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Gives null when the file cannot be read or parsed, so callers test the result. XML_PARSE_NONET
// keeps libxml from fetching anything over the network.
Doc parse(const fs::path& file) {
    return Doc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET));
}

// xmlGetProp ignores namespaces, so "href" finds `xlink:href` too. It returns a copy that must be
// freed. A missing attribute and an empty one both give an empty string.
std::string attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool named(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name;
}

// Visits `node`, its later siblings and everything below them in document order, passing over text
// and comments.
template <class F>
void forEachElement(xmlNode* node, F&& f) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        f(n);
        forEachElement(n->children, f);
    }
}

xmlNode* findId(xmlDoc* doc, const std::string& id) {
    xmlNode* found = nullptr;
    forEachElement(xmlDocGetRootElement(doc), [&](xmlNode* n) {
        // The walk cannot stop early, so `!found` is what keeps the first match when an id occurs
        // twice.
        if (!found && attribute(n, "id") == id) found = n;
    });
    return found;
}

// Looks at every depth below the part, so a `use` nested in groups counts too.
bool refersOn(xmlNode* part) {
    bool uses = false;
    forEachElement(part->children, [&](xmlNode* n) { uses = uses || named(n, "use"); });
    return uses;
}

struct Reference {
    std::string source;  // the screen's SVG
    std::string file;    // shared/teacher.svg
    std::string id;
};

// The iterator does not descend, so the drawings in shared/ are not scanned as sources themselves.
// A source that does not parse fails the test, but the others are still read.
std::vector<Reference> sharedReferences() {
    std::vector<Reference> out;
    for (const auto& entry : fs::directory_iterator(kPictures)) {
        if (entry.path().extension() != ".svg") continue;
        Doc doc = parse(entry.path());
        if (!doc) {
            ADD_FAILURE() << entry.path() << " does not parse";
            continue;
        }
        forEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* n) {
            if (!named(n, "use")) return;
            std::string href = attribute(n, "href");
            if (href.rfind(kShared, 0) != 0) return;
            auto hash = href.find('#');
            // "shared/teacher.svg#bun" splits into "shared/teacher.svg" and "bun". Without a '#',
            // `hash` is npos: the whole href becomes the file and the id stays empty, which the
            // test reports.
            out.push_back({entry.path().filename().string(), href.substr(0, hash),
                           hash == std::string::npos ? std::string() : href.substr(hash + 1)});
        });
    }
    return out;
}

TEST(SharedDrawings, EveryReferenceNamesAPartOfPlainShapes) {
    auto references = sharedReferences();
    // Without this the loop below would pass with nothing checked.
    ASSERT_FALSE(references.empty()) << "no screen uses a shared drawing";
    // Each file is parsed once and kept here, since the nodes findId returns belong to its
    // document.
    std::map<std::string, Doc> files;
    for (const Reference& r : references) {
        SCOPED_TRACE(r.source + " -> " + r.file + "#" + r.id);
        auto it = files.find(r.file);
        if (it == files.end()) it = files.emplace(r.file, parse(kPictures / r.file)).first;
        ASSERT_TRUE(it->second) << r.file << " is missing or does not parse";
        ASSERT_FALSE(r.id.empty()) << "the reference names no part";
        xmlNode* part = findId(it->second.get(), r.id);
        ASSERT_NE(part, nullptr) << "no part " << r.id;
        // EXPECT lets the remaining references be checked, while the ASSERTs above end the test at
        // once.
        EXPECT_FALSE(refersOn(part)) << r.id << " refers on; the renderer would drop what it refers to";
    }
}

}  // namespace
