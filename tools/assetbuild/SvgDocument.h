#pragma once

#include <libxml/tree.h>

#include <string>

// A picture source parsed with libxml2. The builder edits the tree (icons) and hands the serialized
// result to librsvg.
class SvgDocument {
public:
    static constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
    static constexpr const char* kXlinkNamespace = "http://www.w3.org/1999/xlink";

    // Throws BuildError (with the line when the XML itself is broken).
    static SvgDocument load(const std::string& path);

    SvgDocument(SvgDocument&& other) noexcept : doc_(other.doc_) { other.doc_ = nullptr; }
    SvgDocument& operator=(SvgDocument&&) = delete;
    SvgDocument(const SvgDocument&) = delete;
    ~SvgDocument();

    xmlDocPtr doc() const { return doc_; }
    xmlNodePtr root() const { return xmlDocGetRootElement(doc_); }
    std::string serialize() const;

    static bool isSvgElement(const xmlNode* node, const char* name);
    static std::string attribute(const xmlNode* node, const char* name);

private:
    explicit SvgDocument(xmlDocPtr doc) : doc_(doc) {}

    xmlDocPtr doc_;
};
