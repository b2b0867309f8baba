#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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
    std::size_t bytes() const;
    void release() { texture_.reset(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Renderer& renderer_;
    std::filesystem::path file_;
    int width_, height_;
    std::function<void(const std::string&)> onDamaged_;
    std::shared_ptr<Texture> texture_;
    bool failed_ = false;
};

// A picture packed into a page: its logical size and ink box come from the atlas description, so it is
// placed and hit before (and without) any pixel being decoded.
class AtlasPicture : public Texture {
public:
    AtlasPicture(std::shared_ptr<AtlasPage> page, const Info& info, int pageX, int pageY);
    Source source() const override;

private:
    std::shared_ptr<AtlasPage> page_;
    int pageX_, pageY_;
};

// The pictures of every atlas description (*.atlas) of an asset folder.
class AtlasIndex {
public:
    struct Placement {
        std::size_t page = 0;  // into pages()
        int x = 0, y = 0;      // the ink's top-left corner in the page
        Texture::Info info;    // logical size and ink box; bytes 0 (the page holds the memory)
        std::string inkRuns;   // where it draws: "CELL COLUMNS ROWS RUNS" (empty: everywhere in its box)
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

    const Placement* find(const std::string& picture) const;
    std::shared_ptr<AtlasPage> page(std::size_t index) const { return pages_.at(index); }
    const std::vector<std::shared_ptr<AtlasPage>>& pages() const { return pages_; }

private:
    std::map<std::string, Placement> pictures_;
    std::vector<std::shared_ptr<AtlasPage>> pages_;
};

}  // namespace eng
