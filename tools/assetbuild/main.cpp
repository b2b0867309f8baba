// chalk_svg_render: turns one picture source (SVG) into the pictures the game loads.
//
//   chalk_svg_render [--emoji ICONS.json] [--stamp FILE] [--atlas [--borrow LIST]] SOURCE.svg OUTPUT_DIR
//   chalk_svg_render --list SOURCE.svg
//
// Every top-level group with class "layer" or "item" becomes OUTPUT_DIR/<id>.png (or .jpg with class
// "jpg"). --atlas also packs all of them into the pages OUTPUT_DIR/<source>.atlas.N.png described by
// OUTPUT_DIR/<source>.atlas, which the game draws from; --borrow packs there too the pictures of other
// sources that LIST names (see BorrowList.h), without writing their files (their own source does).
// On any problem it prints "<source>[:<line>]: <reason>" to stderr, exits 1 and writes nothing.
// --list prints the output file names, one per line, without rendering.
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
};

constexpr const char* kUsage =
    "usage: chalk_svg_render [--emoji ICONS.json] [--stamp FILE] [--atlas [--borrow LIST]] SOURCE.svg "
    "OUTPUT_DIR\n"
    "       chalk_svg_render --list SOURCE.svg\n";

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--list") {
            options.list = true;
        } else if (arg == "--atlas") {
            options.atlas = true;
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

int run(const Options& options) {
    try {
        SvgDocument source = SvgDocument::load(options.source);
        std::vector<PictureJob> pictures = PictureList::find(source);
        if (options.list)
            printNames(pictures);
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
