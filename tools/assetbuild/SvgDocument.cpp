/*
 * Parses an SVG file into a libxml2 tree, checks its root element and provides the helpers for
 * examining the tree and writing it out as text. load() collects the first parser error through a
 * temporary hook and refuses the file on any such error, even if libxml2 still built a tree. Each
 * object owns its tree and frees it on destruction; moving from one leaves it with null.
 */
#include "SvgDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "BuildError.h"

namespace {
struct FirstXmlError {
    std::string message;
    long line = 0;
    bool seen = false;
};

void rememberFirstError(void* context, xmlErrorPtr error) {
    auto* first = static_cast<FirstXmlError*>(context);
    // Warnings are let through. Only the first error is kept, as later ones are often just its
    // consequences.
    if (first->seen || !error || error->level < XML_ERR_ERROR) return;
    first->seen = true;
    first->message = error->message ? error->message : "malformed XML";
    while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == ' '))
        first->message.pop_back();
    first->line = error->line;
}

// libxml2 reports through a process-wide hook; keep it pointed at us only while parsing.
class ErrorCapture {
public:
    explicit ErrorCapture(FirstXmlError* first) { xmlSetStructuredErrorFunc(first, rememberFirstError); }
    // The hook points at a local variable of load(), so it must be cleared before that variable
    // goes away.
    ~ErrorCapture() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
};
}  // namespace

SvgDocument SvgDocument::load(const std::string& path) {
    {
        // Opening the file first separates an unreadable file from broken XML in the message.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) throw BuildError(std::string("cannot open: ") + std::strerror(errno));
    }
    FirstXmlError first;
    xmlDocPtr doc;
    {
        ErrorCapture capture(&first);
        // No network, no external entities or DTD loading: a source file cannot pull in other files.
        doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    }
    // libxml2 can return a tree despite an error, for example for an undeclared namespace prefix,
    // so both are checked.
    if (!doc || first.seen) {
        if (doc) xmlFreeDoc(doc);
        throw BuildError("XML error: " + (first.seen ? first.message : std::string("cannot parse")),
                         first.line);
    }
    // From here `result` owns the tree, so the throw below frees it.
    SvgDocument result(doc);
    xmlNodePtr root = result.root();
    if (!root || !isSvgElement(root, "svg"))
        throw BuildError("the root element must be <svg xmlns=\"http://www.w3.org/2000/svg\">",
                         root ? xmlGetLineNo(root) : 0);
    return result;
}

SvgDocument::~SvgDocument() {
    if (doc_) xmlFreeDoc(doc_);
}

std::string SvgDocument::serialize() const {
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc_, &buffer, &size);
    if (!buffer) throw BuildError("cannot serialize the expanded document");
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    // The buffer belongs to libxml2's allocator, so it is copied and then released with xmlFree.
    xmlFree(buffer);
    return text;
}

// Compares the namespace address, not the prefix: <svg:g> matches when its prefix is bound to SVG,
// while a <g> without a namespace does not.
bool SvgDocument::isSvgElement(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), kSvgNamespace) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A missing attribute and an empty one both give an empty string. Attributes with a namespace are
// not found, so "href" does not return xlink:href.
std::string SvgDocument::attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}
