// chalk_svg_render: turns one picture source (SVG) into the pictures the game loads.
//
//   chalk_svg_render [--emoji ICONS.json] [--stamp FILE] [--atlas [--borrow LIST]] SOURCE.svg OUTPUT_DIR
//   chalk_svg_render --list SOURCE.svg
//   chalk_svg_render [--emoji ICONS.json] --scaled GROUP X,Y,W,H WIDTHxHEIGHT SOURCE.svg OUTPUT.png|.jpg
//
// Every top-level group with class "layer" or "item" becomes OUTPUT_DIR/<id>.png (or .jpg with class
// "jpg"). --atlas also packs all of them into the pages OUTPUT_DIR/<source>.atlas.N.png described by
// OUTPUT_DIR/<source>.atlas, which the game draws from; --borrow packs there too the pictures of other
// sources that LIST names (see BorrowList.h), without writing their files (their own source does).
// On any problem it prints "<source>[:<line>]: <reason>" to stderr, exits 1 and writes nothing.
// --list prints the output file names, one per line, without rendering.
// --scaled draws the canvas region X,Y,W,H of one group into a single WIDTH x HEIGHT picture, from the
// vectors at that scale: the browser page's icons and its loading picture are made from the game's art.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AtlasPacker.h"
#include "BorrowList.h"
#include "BuildError.h"
#include "EmojiExpander.h"
#include "EmojiSet.h"
#include "OutputBatch.h"
#include "OutputStamp.h"
#include "PictureList.h"
#include "PictureRenderer.h"
#include "PixelBox.h"
#include "SvgDocument.h"

namespace {
struct Options {
    bool list = false;
    bool atlas = false;
    std::string emojiPath;
    std::string stampPath;
    std::string borrowPath;
    std::string source;
    std::string outputDir;
    // --scaled: the group, the canvas region and the picture's size; outputDir is then the output file.
    std::string scaledGroup;
    PixelBox region;
    int scaledWidth = 0;
    int scaledHeight = 0;
};

constexpr const char* kUsage =
    "usage: chalk_svg_render [--emoji ICONS.json] [--stamp FILE] [--atlas [--borrow LIST]] SOURCE.svg "
    "OUTPUT_DIR\n"
    "       chalk_svg_render --list SOURCE.svg\n"
    "       chalk_svg_render [--emoji ICONS.json] --scaled GROUP X,Y,W,H WIDTHxHEIGHT SOURCE.svg "
    "OUTPUT.png|.jpg\n";

// Whole numbers separated by `separator`, all of them, nothing else: "10,20,30,40" or "192x192".
std::optional<std::vector<int>> parseNumbers(const std::string& text, char separator, size_t count) {
    std::vector<int> numbers;
    size_t start = 0;
    for (;;) {
        size_t end = std::min(text.find(separator, start), text.size());
        std::string part = text.substr(start, end - start);
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        numbers.push_back(std::stoi(part));
        if (end == text.size()) break;
        start = end + 1;
    }
    if (numbers.size() != count) return std::nullopt;
    return numbers;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--list") {
            options.list = true;
        } else if (arg == "--atlas") {
            options.atlas = true;
        } else if (arg == "--scaled" && i + 3 < argc) {
            options.scaledGroup = argv[++i];
            auto region = parseNumbers(argv[++i], ',', 4);
            auto size = parseNumbers(argv[++i], 'x', 2);
            if (options.scaledGroup.empty() || !region || !size) return std::nullopt;
            options.region = PixelBox{(*region)[0], (*region)[1], (*region)[2], (*region)[3]};
            options.scaledWidth = (*size)[0];
            options.scaledHeight = (*size)[1];
        } else if ((arg == "--emoji" || arg == "--stamp" || arg == "--borrow") && i + 1 < argc) {
            (arg == "--emoji"   ? options.emojiPath
             : arg == "--stamp" ? options.stampPath
                                : options.borrowPath) = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != (options.list ? 1u : 2u)) return std::nullopt;
    if (!options.borrowPath.empty() && !options.atlas) return std::nullopt;
    if (!options.scaledGroup.empty() && (options.list || options.atlas || !options.stampPath.empty()))
        return std::nullopt;
    options.source = positional[0];
    if (!options.list) options.outputDir = positional[1];
    return options;
}

void printNames(const std::vector<PictureJob>& pictures) {
    for (const PictureJob& picture : pictures) std::printf("%s\n", picture.fileName.c_str());
}

void expandIcons(SvgDocument& source, const std::string& emojiPath) {
    if (!EmojiExpander::hasEmoji(source)) return;
    if (emojiPath.empty()) throw BuildError("uses emoji icons but no icon set was given (--emoji)");
    EmojiSet icons = EmojiSet::load(emojiPath);
    EmojiExpander(icons).expand(source);
}

// The source's file name without folder and extension: "pictures/level1.svg" -> "level1".
std::string sourceStem(const std::string& source) {
    std::string name = source.substr(source.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// Renders the pictures that the list borrows from other sources, exactly as their own source renders
// them, into `atlas`.
void packBorrowed(AtlasPacker& atlas, const std::vector<BorrowList::Borrowed>& borrowed,
                  const std::vector<PictureJob>& own, const Options& options) {
    std::set<std::string> ownNames;
    for (const PictureJob& picture : own) ownNames.insert(picture.fileName);
    std::map<std::string, std::vector<const BorrowList::Borrowed*>> bySource;
    for (const BorrowList::Borrowed& b : borrowed) bySource[b.source].push_back(&b);
    for (const auto& entry : bySource) {
        // Named, not bound: a lambda below uses the path, and clang 14 cannot capture a structured binding.
        const std::string& path = entry.first;
        const std::vector<const BorrowList::Borrowed*>& wanted = entry.second;
        std::string where = options.borrowPath + ":" + std::to_string(wanted.front()->line) + ": ";
        std::error_code ec;
        if (std::filesystem::equivalent(path, options.source, ec))
            throw BuildError(where + "a source cannot borrow its own pictures");
        SvgDocument other = [&] {
            try {
                return SvgDocument::load(path);
            } catch (const BuildError& e) {
                throw BuildError(where + path + ": " + e.what());
            }
        }();
        std::vector<PictureJob> jobs = PictureList::find(other);
        expandIcons(other, options.emojiPath);
        PictureRenderer renderer(other.serialize(), path);
        for (const BorrowList::Borrowed* b : wanted) {
            where = options.borrowPath + ":" + std::to_string(b->line) + ": ";
            if (ownNames.count(b->picture))
                throw BuildError(where + b->picture + " is a picture of this source");
            auto job = std::find_if(jobs.begin(), jobs.end(),
                                    [b](const PictureJob& j) { return j.fileName == b->picture; });
            if (job == jobs.end()) throw BuildError(where + path + " has no picture " + b->picture);
            atlas.add(b->picture, renderer.render(*job).get(), true);
        }
    }
}

void renderAll(SvgDocument& source, const std::vector<PictureJob>& pictures, const Options& options) {
    expandIcons(source, options.emojiPath);
    PictureRenderer renderer(source.serialize(), options.source);
    std::vector<BorrowList::Borrowed> borrowed;
    if (!options.borrowPath.empty()) borrowed = BorrowList::read(options.borrowPath);
    std::vector<std::string> names;
    for (const PictureJob& picture : pictures) names.push_back(picture.fileName);
    AtlasPacker atlas(sourceStem(options.source));
    // Pages are not known before packing; a source never needs more pages than pictures it packs.
    OutputBatch batch(options.outputDir,
                      options.atlas ? 2 * pictures.size() + borrowed.size() + 1 : pictures.size());
    for (const PictureJob& picture : pictures) {
        CairoSurface surface = renderer.render(picture);
        batch.stage(picture.fileName, surface.get(), picture.jpg);
        if (options.atlas) atlas.add(picture.fileName, surface.get());
    }
    if (options.atlas) {
        packBorrowed(atlas, borrowed, pictures, options);
        atlas.pack();
        for (size_t i = 0; i < atlas.pageCount(); ++i) {
            batch.stage(atlas.pageName(i), atlas.page(i), false);
            names.push_back(atlas.pageName(i));
        }
        batch.stageText(atlas.descriptionName(), atlas.description());
        names.push_back(atlas.descriptionName());
    }
    batch.commit();

    if (options.stampPath.empty()) return;
    OutputStamp::removeDropped(options.outputDir, OutputStamp::read(options.stampPath), names);
    OutputStamp::write(options.stampPath, names);
}

// One picture of one group, written whole or not at all.
void renderScaled(SvgDocument& source, const std::vector<PictureJob>& pictures, const Options& options) {
    auto job = std::find_if(pictures.begin(), pictures.end(),
                            [&](const PictureJob& j) { return j.id == options.scaledGroup; });
    if (job == pictures.end()) throw BuildError("has no picture group '" + options.scaledGroup + "'");
    std::filesystem::path output(options.outputDir);
    std::string extension = output.extension().string();
    if (extension != ".png" && extension != ".jpg")
        throw BuildError("the scaled picture " + output.string() + " must be a .png or a .jpg");
    PictureJob picture = *job;
    picture.jpg = extension == ".jpg";
    expandIcons(source, options.emojiPath);
    PictureRenderer renderer(source.serialize(), options.source);
    CairoSurface surface =
        renderer.renderScaled(picture, options.region, options.scaledWidth, options.scaledHeight);
    std::string folder = output.has_parent_path() ? output.parent_path().string() : ".";
    OutputBatch batch(folder, 1);
    batch.stage(output.filename().string(), surface.get(), picture.jpg);
    batch.commit();
}

int run(const Options& options) {
    try {
        SvgDocument source = SvgDocument::load(options.source);
        std::vector<PictureJob> pictures = PictureList::find(source);
        if (options.list)
            printNames(pictures);
        else if (!options.scaledGroup.empty())
            renderScaled(source, pictures, options);
        else
            renderAll(source, pictures, options);
        return 0;
    } catch (const BuildError& e) {
        if (e.line() > 0)
            std::fprintf(stderr, "%s:%ld: %s\n", options.source.c_str(), e.line(), e.what());
        else
            std::fprintf(stderr, "%s: %s\n", options.source.c_str(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", options.source.c_str(), e.what());
    }
    return 1;
}
}  // namespace

// Under the sanitizer build the renderer runs as part of the build. fontconfig keeps its font caches until
// exit by design; only those are excused, leaks of our own still fail.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return run(*options);
}
