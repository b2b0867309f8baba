#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

class Renderer;

// One page of packed pictures. Its pixels are decoded the first time a picture on it is drawn and let go
// when no picture on it is in use any more.
class AtlasPage {
public:
    AtlasPage(Renderer& renderer, std::filesystem::path file, int width, int height,
              std::function<void(const std::string&)> onDamaged);

    // The decoded page; nullptr when its file is missing, damaged or not the size described (named once).
    const Texture* pixels();
    bool decoded() const { return texture_ != nullptr; }
    // When a picture was last drawn from this page, on a clock shared by all pages (0 while it is not
    // decoded): of a picture's copies, the one on the page drawn from most recently joins its draw.
    std::uint64_t lastDrawn() const { return texture_ ? lastDrawn_ : 0; }
    // Before a scene is drawn, the pictures it is about to draw that are packed on one page only mark
    // that page (startWantRound begins a new count): of a copied picture whose pages are none of them
    // decoded, the one on the page most of the scene's pictures come from is taken.
    static void startWantRound();
    void markWanted();
    int wantsThisRound() const;
    std::size_t bytes() const;
    void release() { texture_.reset(); }
    // Has the page decoded ahead of its first draw (see Texture::prepare), and marks it as wanted by
    // the scene a transition brings in (kept at a fade's middle where the renderer decodes ahead).
    void prepare();
    bool wantedByArrival() const { return wantedByArrival_; }
    void arrivalDone() { wantedByArrival_ = false; }
    // Uploads the page if it was decoded ahead and waits to be taken; whether it did.
    bool uploadIfPrepared();
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Renderer& renderer_;
    std::filesystem::path file_;
    int width_, height_;
    std::function<void(const std::string&)> onDamaged_;
    std::shared_ptr<Texture> texture_;
    bool failed_ = false;
    bool wantedByArrival_ = false;
    std::uint64_t lastDrawn_ = 0;
    std::uint64_t wantRound_ = 0;
    int wants_ = 0;
};

// A picture packed into a page: its logical size and ink box come from the atlas description, so it is
// placed and hit before (and without) any pixel being decoded.
//
// A picture that a screen draws among the pictures of another source is packed into that source's pages
// too. Of its copies, the first draw takes the one on the page drawn from most recently (the page of the
// pictures drawn around it, so they stay one draw), or, when none of their pages is decoded, the one on
// the page most of its scene's other pictures come from, or the first
// copy (its own source's); the others are let go.
class AtlasPicture : public Texture {
public:
    struct Copy {
        std::shared_ptr<AtlasPage> page;
        int x = 0, y = 0;  // the ink's top-left corner in the page
    };
    AtlasPicture(std::vector<Copy> copies, const Info& info);
    Source source() const override;
    void markWanted() const override;
    void prepare() const override;

private:
    void chooseCopy() const;

    mutable std::vector<Copy> copies_;
};

// The pictures of every atlas description (*.atlas) of an asset folder.
class AtlasIndex {
public:
    struct Placement {
        std::size_t page = 0;   // into pages()
        int x = 0, y = 0;       // the ink's top-left corner in the page
        Texture::Info info;     // logical size and ink box; bytes 0 (the page holds the memory)
        std::string inkRuns;    // where it draws: "CELL COLUMNS ROWS RUNS" (empty: everywhere in its box)
        bool borrowed = false;  // a copy packed for a screen that draws it among another source's pictures
    };
    // The hit map described by a placement's `inkRuns`; empty when there is none or it does not check out.
    static InkMap inkMap(const Placement& placement);

    // Reads every description in `folder`. A line that does not check out is skipped and its file named
    // through `onDamaged`; its pictures are then loaded from their own files.
    void read(Renderer& renderer, const std::filesystem::path& folder,
              const std::function<void(const std::string&)>& onDamaged);
    // Parses one description; false when any line of it is wrong (the good lines are kept).
    bool parse(Renderer& renderer, const std::filesystem::path& folder, const std::string& text,
               const std::function<void(const std::string&)>& onDamaged);

    // The picture's first copy: the one its own source packed, if any description has it.
    const Placement* find(const std::string& picture) const;
    // Every copy of the picture, its own source's first; copies that do not look exactly like the first
    // (another size, trim or cover: a description left over from an older build) are left out.
    std::vector<const Placement*> copies(const std::string& picture) const;
    std::shared_ptr<AtlasPage> page(std::size_t index) const { return pages_.at(index); }
    const std::vector<std::shared_ptr<AtlasPage>>& pages() const { return pages_; }

private:
    // Parses one "picture" line (after its kind and name); false when it does not check out.
    bool parsePicture(std::istringstream& fields, std::size_t firstPage, Placement& p) const;
    // Parses one "cover" line into `info`; false when it does not check out.
    static bool parseCover(std::istringstream& fields, Texture::Info& info);
    void keep(const std::string& name, Placement placement);

    std::map<std::string, std::vector<Placement>> pictures_;
    std::vector<std::shared_ptr<AtlasPage>> pages_;
};

}  // namespace eng
