// The picture builder as the build uses it: real sources in, files out, and on a broken source a clear
// "<file>:<line>: <reason>" with nothing written.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RendererRun.h"

namespace fs = std::filesystem;

namespace {
// The data folder is fixed at compile time by a macro. kIcons is built from kData, so the two must
// stay in this order: constants in one file are initialised from top to bottom.
const std::string kData = CHALK_TEST_DATA;
const std::string kIcons = kData + "/icons.json";

// A comparable and printable pair, so that a failed size check can show both sizes.
struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints "101x41" in a failure; without it a
// Size would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const Size& size) {
    return os << size.width << "x" << size.height;
}

std::string svgWith(const std::string& body, const std::string& viewBox = "0 0 640 1096") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
           "     viewBox=\"" +
           viewBox + "\">\n" + body + "\n</svg>\n";
}

// Returned as a sorted set, so comparisons don't depend on the order in which the directory is
// read. Subfolders are named but not entered.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    // directory_iterator throws on a missing folder. Returning an empty set lets "nothing written"
    // hold both for a folder that was not made and for an empty one.
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Reads the pixels back through cairo, as a check independent of how they were written.
struct Png {
    // On a missing or unreadable file cairo returns a surface in an error state, not null, so the
    // destructor still has something valid to destroy and ok() tells the difference.
    explicit Png(const fs::path& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    // The destructor gives up the one reference held here; a copy would give it up a second time.
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    Size size() const {
        return {cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    }
    // Gives the whole pixel as cairo keeps it: alpha in the top byte, then red, green and blue,
    // with the colours already multiplied by alpha. The position is not checked, so x and y must
    // lie inside size().
    std::uint32_t argb(int x, int y) const {
        // The stride is in bytes and may be more than width * 4, so the row is found in bytes
        // first and only then read as 32-bit pixels.
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    int alpha(int x, int y) const { return static_cast<int>(argb(x, y) >> 24); }
    int red(int x, int y) const { return static_cast<int>((argb(x, y) >> 16) & 0xFF); }
    int blue(int x, int y) const { return static_cast<int>(argb(x, y) & 0xFF); }

    // Owned by this object and released in the destructor.
    cairo_surface_t* surface;
};

// Width and height from a baseline or progressive JPEG's frame header.
Size jpegSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A JPEG starts with FF D8. Anything else, a file that could not be opened included, gives
    // 0x0, which then fails the caller's size comparison.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return {};
    // Walks from segment to segment; the bound keeps every byte read below, up to i + 8, inside
    // the file.
    for (size_t i = 2; i + 9 < bytes.size();) {
        if (bytes[i] != 0xFF) return {};
        unsigned char marker = bytes[i + 1];
        // Stored high byte first. The length counts its own two bytes but not the two of the
        // marker, which is why the step to the next segment adds 2: a length of 16 at offset 2
        // leads to offset 20.
        size_t length = static_cast<size_t>(bytes[i + 2] << 8 | bytes[i + 3]);
        // C0 opens a baseline frame and C2 a progressive one. One precision byte follows the
        // length, then the height, then the width, so the two are swapped on return. Width bytes
        // 02 80 give 2 * 256 + 128 = 640.
        if (marker == 0xC0 || marker == 0xC2)
            return {bytes[i + 7] << 8 | bytes[i + 8], bytes[i + 5] << 8 | bytes[i + 6]};
        i += 2 + length;
    }
    return {};
}

// Where a full-canvas picture has any coverage (alpha > 0): the true box of what it draws.
struct Covered {
    int left = 0;
    int top = 0;
    Size size;
};

Covered coveredBox(const Png& png) {
    Size canvas = png.size();
    // The bounds start inside out, so the first covered pixel sets all four. If right is still -1
    // at the end, no pixel was covered and the box is empty.
    int left = canvas.width, top = canvas.height, right = -1, bottom = -1;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (png.alpha(x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    // Both ends are inclusive, hence the + 1: columns 570 to 629 are 60 wide.
    return {left, top, {right - left + 1, bottom - top + 1}};
}

// Pixels of `item` that differ from `layer` at the same place, the item's top left at (left, top).
int pixelsDifferingFrom(const Png& item, const Png& layer, int left, int top) {
    // Compares alpha and colour together, exactly. Nothing checks that the item fits inside the
    // layer at this offset, so the caller must make sure of it before calling.
    int differing = 0;
    Size size = item.size();
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (item.argb(x, y) != layer.argb(left + x, top + y)) ++differing;
    return differing;
}

// Gives each test a scratch folder of its own for sources, lists and stamps, with the output
// folder inside it. A test writes a source, runs the renderer as a separate run with real
// arguments, then judges exit code, messages and files.
class AssetBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a buffer it may write to; afterwards the
        // string holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "chalk-assetbuild-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        // Only named, not created. Tests that need the folder beforehand make it themselves, and
        // the others can see whether a run made it.
        out = scratch / "out";
    }
    void TearDown() override { fs::remove_all(scratch); }

    // The temporary stream is closed at the end of its statement, so the text is on disk before a
    // renderer starts. Writing the same name again replaces the content, which the tests that loop
    // over cases or rebuild rely on.
    fs::path writeSource(const std::string& name, const std::string& text) const {
        fs::path path = scratch / name;
        std::ofstream(path) << text;
        return path;
    }

    // The usual build call: the test icon set, extra options, the source, then the output folder.
    // Options have to come before the two paths, so `extra` goes in the middle. Tests needing
    // another set or none call RendererRun::start directly.
    RendererRun render(const fs::path& source, std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"--emoji", kIcons};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(source.string());
        args.push_back(out.string());
        return RendererRun::start(args, scratch.string());
    }

    fs::path scratch;
    fs::path out;
};

TEST_F(AssetBuildTest, RendersLayersItemsAndJpegsSilently) {
    RendererRun run = render(kData + "/sample.svg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A successful build prints nothing on either stream, so any output would stand out in a build
    // log.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(filesIn(out),
              (std::set<std::string>{"t_background.jpg", "t_overlay.png", "t_button.png", "t_icons.png"}))
        << "guides, drafts and temporary files must not appear";

    EXPECT_EQ(jpegSize(out / "t_background.jpg"), (Size{640, 1096}));
    Png overlay(out / "t_overlay.png");
    ASSERT_TRUE(overlay.ok());
    EXPECT_EQ(overlay.size(), (Size{640, 1096}));
    // Half of 255 is 127.5; the tolerance of 2 leaves room for rounding in the drawing and in the
    // PNG.
    EXPECT_NEAR(overlay.alpha(10, 10), 128, 2)
        << "a half-transparent child of a layer is drawn, half transparent";
    EXPECT_EQ(overlay.alpha(600, 1000), 0) << "a layer keeps its transparency";
    Png button(out / "t_button.png");
    EXPECT_EQ(button.size(), (Size{101, 41})) << "an item is cut around its ink, rounded outward";
}

// The browser page's icons and loading picture: one region of one group, drawn from the vectors at the
// size asked for, written alone and whole.
TEST_F(AssetBuildTest, ScaledDrawsOneRegionOfAGroupAtTheSizeAskedFor) {
    // Red and blue meet at x = 320, a sharp seam whose place in the scaled picture can be worked
    // out. The second group is there to show that it is not written as well.
    fs::path source = writeSource(
        "halves.svg", svgWith("<g id=\"t_halves\" class=\"layer\">"
                              "<rect x=\"0\" y=\"0\" width=\"320\" height=\"1096\" fill=\"#ff0000\"/>"
                              "<rect x=\"320\" y=\"0\" width=\"320\" height=\"1096\" fill=\"#0000ff\"/>"
                              "</g><g id=\"t_other\" class=\"item\"><rect width=\"9\" height=\"9\"/></g>"));
    fs::create_directories(out);
    // The arguments are the group, the region as x,y,width,height, the output size, the source,
    // and an output file in place of a folder. No icon set is needed for a source without icons.
    RendererRun run = RendererRun::start(
        {"--scaled", "t_halves", "240,100,160,160", "192x192", source.string(), (out / "icon.png").string()},
        scratch.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"icon.png"})) << "only the one picture, no temporary file";
    Png icon(out / "icon.png");
    ASSERT_TRUE(icon.ok());
    ASSERT_EQ(icon.size(), (Size{192, 192}));
    // The region's left half is red and its right half blue, scaled up by 1.2.
    EXPECT_EQ(icon.argb(10, 96), 0xFFFF0000u);
    // The region starts at 240, so the seam lands at (320 - 240) * 1.2 = 96. Columns 90 and 102
    // are each 6 pixels from it, clear of any blending between the colours.
    EXPECT_EQ(icon.argb(90, 10), 0xFFFF0000u);
    EXPECT_EQ(icon.argb(102, 180), 0xFF0000FFu);
    // The very last pixel is fully opaque, so the region fills the picture up to its edge with no
    // faded border.
    EXPECT_EQ(icon.argb(191, 191), 0xFF0000FFu);

    // The same command with a .jpg name must give a JPEG. The region is the whole canvas at half
    // size: 640 x 1096 becomes 320 x 548.
    RendererRun jpg = RendererRun::start(
        {"--scaled", "t_halves", "0,0,640,1096", "320x548", source.string(), (out / "loading.jpg").string()},
        scratch.string());
    ASSERT_EQ(jpg.exitCode, 0) << jpg.err;
    EXPECT_EQ(jpegSize(out / "loading.jpg"), (Size{320, 548}));
}

TEST_F(AssetBuildTest, ScaledRefusesWhatItCannotDrawAndWritesNothing) {
    fs::path source = writeSource(
        "one.svg", svgWith("<g id=\"t_one\" class=\"layer\"><rect width=\"640\" height=\"1096\"/></g>"));
    fs::create_directories(out);
    // The arguments are the group, the region, the size and the output file name, in command-line
    // order.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each row breaks one thing. 600 + 41 = 641 is a single pixel past the right edge, and a
    // region of no width is refused with the same words. Too few or too many numbers, or a minus
    // sign, count as a malformed command and get the usage text instead.
    const std::vector<Case> cases = {
        {{"t_none", "0,0,10,10", "16x16", "a.png"}, "has no picture group 't_none'"},
        {{"t_one", "600,0,41,10", "16x16", "a.png"}, "is not inside the 640 x 1096 canvas"},
        {{"t_one", "0,0,0,10", "16x16", "a.png"}, "is not inside the 640 x 1096 canvas"},
        {{"t_one", "0,0,10,10", "0x16", "a.png"}, "1 to 4096 pixels a side"},
        {{"t_one", "0,0,10,10", "16x16", "a.gif"}, "must be a .png or a .jpg"},
        {{"t_one", "0,0,10", "16x16", "a.png"}, "usage:"},
        {{"t_one", "0,0,10,10,5", "16x16", "a.png"}, "usage:"},
        {{"t_one", "0,0,10,10", "16x16x2", "a.png"}, "usage:"},
        {{"t_one", "-1,0,10,10", "16x16", "a.png"}, "usage:"},
    };
    for (const Case& c : cases) {
        RendererRun run = RendererRun::start(
            {"--scaled", c.args[0], c.args[1], c.args[2], source.string(), (out / c.args[3]).string()},
            scratch.string());
        EXPECT_NE(run.exitCode, 0) << c.args[1];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[1] << ": " << run.err;
    }
    // Checked once after the loop: the cases share one output folder, so a file left by any of
    // them would still be here.
    EXPECT_EQ(filesIn(out), (std::set<std::string>{}));
}

// librsvg's box of rotated content is about twice the real drawing. The game's hit box is the picture's size
// and its centre is where the game places it, so an item must be exactly what it covers, pixel for pixel
// the same as the drawing on the full canvas.
struct TightItem {
    const char* item;
    // The same drawing as a layer group. A layer keeps the full canvas, so its covered box tells
    // both how large the item should be and where its pixels came from.
    const char* sameDrawingAsLayer;
    Size expected;
    int slack;  // how far the anti-aliased edge may round either way
};

TEST_F(AssetBuildTest, ItemsAreCutToExactlyThePixelsTheyCover) {
    RendererRun run = render(kData + "/rotated.svg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // For the turned bar the true width is (100 + 20) / 1.414, about 84.9, so 85 pixels; its
    // slanted ends are anti-aliased, hence the slack of 2. The two without slack must match to the
    // pixel.
    const TightItem items[] = {
        {"t_bar", "t_bar_layer", {85, 85}, 2},  // 100 x 20 turned 45 degrees; librsvg says about 170 x 170
        {"t_upright", "t_upright_layer", {100, 20}, 0},
        {"t_outline", "t_outline_layer", {16, 11}, 0},  // a stroke drawn at a quarter of its size
    };
    for (const TightItem& tight : items) {
        SCOPED_TRACE(tight.item);
        Png item(out / (std::string(tight.item) + ".png"));
        Png layer(out / (std::string(tight.sameDrawingAsLayer) + ".png"));
        ASSERT_TRUE(item.ok() && layer.ok());
        Covered covered = coveredBox(layer);
        EXPECT_EQ(item.size(), covered.size) << "the item's box is the drawing's true box";
        EXPECT_NEAR(item.size().width, tight.expected.width, tight.slack);
        EXPECT_NEAR(item.size().height, tight.expected.height, tight.slack);
        // The pixel comparison has no bounds check and makes sense only for equal boxes, so a
        // wrong size is reported above and the comparison is left out.
        if (item.size() == covered.size) {
            EXPECT_EQ(pixelsDifferingFrom(item, layer, covered.left, covered.top), 0)
                << "nothing is cut off, moved or resampled";
        }
    }
    // Only the size is compared, since JPEG compression does not keep pixel values.
    EXPECT_EQ(jpegSize(out / "t_bar_card.jpg"), Png(out / "t_bar.png").size())
        << "an opaque item is cut the same way";
}

TEST_F(AssetBuildTest, ListsOutputsWithoutRenderingOrIconSet) {
    // Neither an icon set nor an output folder is given. The names must come one per line in this
    // order, and the output folder must not even be created.
    RendererRun run = RendererRun::start({"--list", kData + "/sample.svg"}, scratch.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "t_background.jpg\nt_overlay.png\nt_button.png\nt_icons.png\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(AssetBuildTest, DrawsIconsIntoTheirBoxWithAliasFlipsAndOwnGradients) {
    // The second box uses the older xlink:href and the first the plain href, so both spellings are
    // covered in one picture.
    fs::path source = writeSource("icons.svg", svgWith(R"(
  <g id="arrow" class="layer"><use href="emoji:pointing-right" x="0" y="0" width="320" height="320"/></g>
  <g id="two_boxes" class="layer">
    <use href="emoji:box" x="0" y="400" width="320" height="320"/>
    <use xlink:href="emoji:sea-box" x="320" y="400" width="320" height="320"/>
  </g>
  <g id="tall" class="item"><use href="emoji:tall" x="10" y="10"/></g>
  <g id="faded" class="layer"><use href="emoji:sea-box" width="320" height="320" opacity="0.5"/></g>)"));
    RendererRun run = render(source);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The set's arrow points left; its alias is the mirror image (point (20,10) of the 32-unit icon is in
    // the mirrored head, its mirror (12,10) only in the original).
    Png arrow(out / "arrow.png");
    // The 32-unit icon is drawn 320 wide, ten pixels to the unit. Icon point (20,10) is pixel
    // (200,100), and its mirror, 32 - 20 = 12, is pixel (120,100).
    EXPECT_GT(arrow.alpha(200, 100), 200);
    EXPECT_EQ(arrow.alpha(120, 100), 0);

    // Both icons name their gradient "g"; each must keep its own colour.
    Png boxes(out / "two_boxes.png");
    // Both points are the centres of their boxes: 0 + 160 and 320 + 160 across, 400 + 160 down.
    // Comparing red with blue is enough to tell the gradients apart without fixing exact shades.
    EXPECT_GT(boxes.red(160, 560), boxes.blue(160, 560)) << "the wooden box is brown";
    EXPECT_GT(boxes.blue(480, 560), boxes.red(480, 560)) << "the sea box is blue";

    // The <use> gives only a position, so 32 x 64 can come only from the icon's own box.
    EXPECT_EQ(Png(out / "tall.png").size(), (Size{32, 64}))
        << "without width/height the icon's own box is used";
    EXPECT_NEAR(Png(out / "faded.png").alpha(160, 160), 128, 2) << "the <use>'s opacity is carried over";
}

// A quarter turn is a quarter turn however many whole turns come with it; a count too large for an int
// turns the icon all the same.
TEST_F(AssetBuildTest, IconTurnsCountModuloFourHoweverLarge) {
    // 4000000000000 is a multiple of four, so the large count leaves 1. The negative one leaves
    // -3, which is the same as one turn forward. Both are far beyond a 32-bit int, so cutting them
    // down before taking the remainder could give another turn.
    fs::path icons = writeSource("turning.json", R"({
  "icons": {"pointing-left": {"body": "<path fill=\"#ffcc99\" d=\"M2 16L16 4v8h14v8H16v8z\"/>"}},
  "aliases": {
    "once": {"parent": "pointing-left", "rotate": 1},
    "many-times": {"parent": "pointing-left", "rotate": 4000000000001},
    "back-many-times": {"parent": "pointing-left", "rotate": -4000000000003}
  }
})");
    fs::path source = writeSource("turns.svg", svgWith(R"(
  <g id="plain" class="layer"><use href="emoji:pointing-left" width="320" height="320"/></g>
  <g id="once" class="layer"><use href="emoji:once" width="320" height="320"/></g>
  <g id="many" class="layer"><use href="emoji:many-times" width="320" height="320"/></g>
  <g id="back" class="layer"><use href="emoji:back-many-times" width="320" height="320"/></g>)"));
    // render() passes the shared icon set, so the set written here has to be given by a direct
    // call.
    RendererRun run =
        RendererRun::start({"--emoji", icons.string(), source.string(), out.string()}, scratch.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Png plain(out / "plain.png"), once(out / "once.png");
    ASSERT_TRUE(plain.ok() && once.ok());
    // Without this check the comparisons below would also pass if rotation were ignored
    // altogether, since all the pictures would then be alike.
    EXPECT_GT(pixelsDifferingFrom(once, plain, 0, 0), 1000) << "a quarter turn changes the picture";
    for (const char* turned : {"many.png", "back.png"}) {
        Png picture(out / turned);
        ASSERT_TRUE(picture.ok()) << turned;
        EXPECT_EQ(pixelsDifferingFrom(picture, once, 0, 0), 0) << turned << " is turned once";
    }
}

// One source that must be refused, with the message it must cause. The test below runs once for
// each.
struct BrokenSource {
    const char* name;
    std::string svg;
    const char* reason;  // must appear in the message
    long line;           // 0: no line expected
    // When false the renderer is started without --emoji, for the case where an icon is used but
    // no set was given.
    bool withIcons = true;
};

// GoogleTest calls this to print a parameter, so a failure shows the short case name and not the
// bytes of the structure.
void PrintTo(const BrokenSource& broken, std::ostream* os) {
    *os << broken.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BrokenSourceTest : public AssetBuildTest, public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(BrokenSourceTest, NamesFileAndReasonAndWritesNothing) {
    const BrokenSource& broken = GetParam();
    fs::path source = writeSource("broken.svg", broken.svg);
    fs::create_directories(out);
    // No source here makes a picture named "fine", so this file stands for an unrelated earlier
    // output that must survive. It also keeps the folder from being empty to begin with.
    std::ofstream(out / "fine.png") << "from an earlier build";
    // A picture the broken source would also write must keep its previous content.
    std::ofstream(out / "fine_2.png") << "from an earlier build";

    RendererRun run = broken.withIcons
                          ? render(source)
                          : RendererRun::start({source.string(), out.string()}, scratch.string());

    EXPECT_NE(run.exitCode, 0);
    // "FILE:LINE: " or "FILE: ", appended piece by piece (GCC 12 takes a prepended ":" for an
    // overlapping copy when optimising).
    std::string prefix = source.string();
    prefix += ':';
    if (broken.line) {
        prefix += std::to_string(broken.line);
        prefix += ':';
    }
    prefix += ' ';
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the prefix.
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(broken.reason), std::string::npos) << run.err;
    // Counting line ends catches a second message, or a reason that spreads over several lines.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line per problem: " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"fine.png", "fine_2.png"}))
        << "no new, partial or temporary file";
    // A picture overwritten under the same name would leave the list of files unchanged, so the
    // content has to be read back too.
    std::ifstream kept(out / "fine_2.png");
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "from an earlier build");
}

// A valid one-line group. Placed before a broken one it shows that a fault found late still stops
// the good picture from being written. It has no line end of its own, so callers add one, and its
// id must match the fine_2.png planted by the test.
const std::string kGoodGroup =
    R"(  <g id="fine_2" class="item"><rect x="0" y="0" width="10" height="10"/></g>)";

INSTANTIATE_TEST_SUITE_P(
    Sources, BrokenSourceTest,
    ::testing::Values(
        BrokenSource{
            "UnclosedTag",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640 1096\">\n<g id=\"a\">\n</svg>\n",
            "XML error", 3},
        BrokenSource{"NotAnSvg", "<html><g id=\"a\" class=\"item\"/></html>\n", "root element", 1},
        BrokenSource{"WrongCanvas", svgWith(kGoodGroup, "0 0 320 548"), "expected \"0 0 640 1096\"", 0},
        BrokenSource{
            "UnknownEmojiAfterGoodGroups",
            svgWith(kGoodGroup +
                    "\n  <g id=\"later\" class=\"item\">\n    <use href=\"emoji:no-such-icon\"/>\n  </g>"),
            "unknown emoji 'no-such-icon'", 5},
        BrokenSource{"EmojiWithoutIconSet", svgWith(kGoodGroup + "\n<use href=\"emoji:box\"/>"),
                     "no icon set", 0, false},
        BrokenSource{"DuplicateId", svgWith(kGoodGroup + "\n" + kGoodGroup), "'fine_2' is used twice", 4},
        BrokenSource{
            "IdEscapingTheFolder",
            svgWith("  <g id=\"up/../../escape\" class=\"item\"><rect width=\"9\" height=\"9\"/></g>"),
            "cannot be a file name", 3},
        BrokenSource{"LayerAndItem",
                     svgWith("  <g id=\"both\" class=\"layer item\"><rect width=\"9\" height=\"9\"/></g>"),
                     "both class layer and class item", 3},
        BrokenSource{
            "EmptyItemLast",
            svgWith(
                kGoodGroup +
                "\n  <g id=\"nothing\" class=\"item\" display=\"none\"><rect width=\"9\" height=\"9\"/></g>"),
            "item 'nothing' draws nothing", 4},
        BrokenSource{
            "InvisibleItem",
            svgWith(kGoodGroup +
                    "\n  <g id=\"clear\" class=\"item\"><rect width=\"9\" height=\"9\" opacity=\"0\"/></g>"),
            "item 'clear' draws nothing", 4}),
    [](const ::testing::TestParamInfo<BrokenSource>& info) { return std::string(info.param.name); });

// An icon set that is not one stops the build: the set's file is named with what is wrong, and where in
// it when the JSON does not parse; nothing is written.
TEST_F(AssetBuildTest, BrokenIconSetIsNamedWithWhereItWentWrong) {
    struct Case {
        const char* name;
        const char* json;
        // Several fragments are looked for separately, so the test fixes the facts in the message
        // but not the wording between them.
        std::vector<std::string> reasons;  // each must appear in the message
    };
    const Case cases[] = {
        {"a missing colon",
         "{\"icons\": {\n  \"box\": {\"body\": \"<g/>\"},\n  \"tall\" {}\n}}\n",
         {"is not valid JSON", "line 3", "expected ':'"}},
        {"text after the set", "{\"icons\": {}}\n{}\n", {"is not valid JSON", "line 2"}},
        {"an unfinished string", "{\"icons\": {\"box\": {\"body\": \"<g/>", {"is not valid JSON", "line 1"}},
        {"a number too large",
         "{\"icons\": {\"box\": {\"body\": \"<g/>\", \"rotate\": 1e400}}}",
         {"is not valid JSON", "1e400"}},
        {"nothing", "", {"is not valid JSON"}},
        {"no icons", "{\"aliases\": {}}", {"has no \"icons\" object"}},
        {"icons not an object", "{\"icons\": [\"box\"]}", {"has no \"icons\" object"}},
    };
    // The source is valid and uses an icon, so the set is the only thing that can fail.
    fs::path source = writeSource("uses.svg", svgWith(kGoodGroup + "\n<use href=\"emoji:box\"/>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path icons = writeSource("broken-icons.json", c.json);
        RendererRun run =
            RendererRun::start({"--emoji", icons.string(), source.string(), out.string()}, scratch.string());
        EXPECT_NE(run.exitCode, 0);
        // The message starts with the source being built, without a line number, and then names
        // the set. The trailing space makes sure the whole path of the set was matched.
        EXPECT_EQ(run.err.rfind(source.string() + ": the emoji set " + icons.string() + " ", 0), 0u)
            << run.err;
        for (const std::string& reason : c.reasons)
            EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_TRUE(filesIn(out).empty()) << "nothing written";
    }
}

TEST_F(AssetBuildTest, MissingSourceIsNamed) {
    fs::path source = scratch / "absent.svg";
    RendererRun run = render(source);
    EXPECT_NE(run.exitCode, 0);
    // No line number is expected here, as no line was read.
    EXPECT_EQ(run.err.rfind(source.string() + ": cannot open", 0), 0u) << run.err;
    EXPECT_TRUE(filesIn(out).empty());
}

TEST_F(AssetBuildTest, StampRecordsOutputsAndDroppedGroupsDisappear) {
    std::string both = R"(  <g id="keep" class="item"><rect width="9" height="9"/></g>
  <g id="drop" class="item"><rect width="9" height="9"/></g>)";
    fs::path source = writeSource("screen.svg", svgWith(both));
    // The stamp lies outside the output folder, so it does not show up in the file lists compared
    // below.
    fs::path stamp = scratch / "screen.svg.outputs";
    ASSERT_EQ(render(source, {"--stamp", stamp.string()}).exitCode, 0);
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"keep.png", "drop.png"}));

    writeSource("screen.svg", svgWith(R"(  <g id="keep" class="item"><rect width="9" height="9"/></g>)"));
    // Planted between the two runs and not made from this source, so the second run must leave it
    // alone while it removes drop.png.
    std::ofstream(out / "other_source.png") << "made by another picture source";
    RendererRun run = render(source, {"--stamp", stamp.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"keep.png", "other_source.png"}));
    std::ifstream in(stamp);
    std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stamp is rewritten, not added to: one name per line, and the dropped picture no longer
    // listed.
    EXPECT_EQ(listed, "keep.png\n");
}
}  // namespace

namespace {

// One "picture" line of an atlas description.
struct Packed {
    // The file name with its extension, such as "t_bar.png"; the tests use it to find the
    // picture's own file.
    std::string name;
    // In the order of the file. x and y are the place on the page, w and h the size stored there,
    // trimX and trimY where that part sits in the picture, and width and height the whole picture.
    // So page pixel (x + i, y + j) is picture pixel (trimX + i, trimY + j).
    int page = 0, x = 0, y = 0, w = 0, h = 0, trimX = 0, trimY = 0, width = 0, height = 0;
    bool opaque = false;
    bool borrowed = false;
};

// pages and pageSizes run in parallel, and a picture's page number is an index into both.
struct Atlas {
    std::vector<std::string> pages;
    std::vector<Size> pageSizes;
    std::vector<Packed> pictures;
};

Atlas readAtlas(const fs::path& file) {
    Atlas atlas;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // This function returns a value, so it can't use ASSERT. For a missing file the line stays
    // empty, this check fails, and an atlas without pages or pictures is returned.
    EXPECT_EQ(line, "chalkstorm-atlas 1");
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "page") {
            std::string name;
            Size size;
            fields >> name >> size.width >> size.height;
            atlas.pages.push_back(name);
            atlas.pageSizes.push_back(size);
        } else if (kind == "picture") {
            Packed p;
            fields >> p.name >> p.page >> p.x >> p.y >> p.w >> p.h >> p.trimX >> p.trimY >> p.width >>
                p.height;
            // Flags may follow in any order or be absent, and unknown words are skipped. Lines of
            // other kinds, such as "ink" and "cover", are passed over by this reader and read
            // elsewhere.
            for (std::string flag; fields >> flag;) {
                p.opaque = p.opaque || flag == "opaque";
                p.borrowed = p.borrowed || flag == "borrowed";
            }
            atlas.pictures.push_back(p);
        }
    }
    return atlas;
}

}  // namespace

// Whatever a source holds, its pictures are packed without per-file settings: every picture's ink sits in
// a page exactly as in its own file, and its place in the picture and the picture's size are recorded.
TEST_F(AssetBuildTest, AtlasPagesHoldEveryPictureExactlyAsItsOwnFile) {
    // The cards differ in the first digit of their colour, from #10a0c0 to #80a0c0, so no two of
    // them are the same picture.
    std::string many;
    // Eight opaque full-screen cards (more than one page holds), a layer with ink in one corner, items
    // and an empty layer.
    for (int i = 0; i < 8; ++i)
        many += "  <g id=\"t_card_" + std::to_string(i) +
                "\" class=\"layer jpg\"><rect width=\"640\" height=\"1096\" " + "fill=\"#" +
                std::string(1, static_cast<char>('1' + i)) + "0a0c0\"/></g>\n";
    many += R"(  <g id="t_corner" class="layer"><circle cx="600" cy="1050" r="30" fill="#e04080"/></g>
  <g id="t_dot" class="item"><circle cx="100" cy="100" r="12" fill="#3080e0" opacity="0.5"/></g>
  <g id="t_bar" class="item"><rect x="10" y="400" width="300" height="24" fill="#40c080"/></g>
  <g id="t_empty" class="layer"><rect x="10" y="10" width="30" height="30" fill="none"/></g>)";
    fs::path source = writeSource("screen.svg", svgWith(many));
    fs::path stamp = scratch / "screen.svg.outputs";
    RendererRun run = render(source, {"--atlas", "--stamp", stamp.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Atlas atlas = readAtlas(out / "screen.atlas");
    // One card has 640 * 1096 = 701440 pixels, so eight need 5611520, while a page of 2048 x 2048
    // has 4194304.
    ASSERT_GE(atlas.pages.size(), 2u) << "eight screens do not fit one page";
    for (size_t i = 0; i < atlas.pages.size(); ++i) {
        EXPECT_EQ(atlas.pages[i], "screen.atlas." + std::to_string(i) + ".png");
        Png page(out / atlas.pages[i]);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page.size(), atlas.pageSizes[i]);
        EXPECT_LE(page.size().width, 2048);
        EXPECT_LE(page.size().height, 2048);
    }
    // Eight cards, the corner, the dot, the bar and the empty layer, which is listed although it
    // has no ink.
    ASSERT_EQ(atlas.pictures.size(), 12u);
    for (const Packed& p : atlas.pictures) {
        SCOPED_TRACE(p.name);
        // With nothing stored there is no place on a page to look up, so the checks below are left
        // out for it.
        if (p.name == "t_empty.png") {
            EXPECT_EQ(p.w * p.h, 0) << "nothing to store";
            continue;
        }
        if (p.name == "t_corner.png") {
            EXPECT_EQ((Size{p.width, p.height}), (Size{640, 1096})) << "a layer keeps its size";
            // The circle has a radius of 30 around x = 600: about 60 wide, starting at 570. The
            // slack is for its anti-aliased edge.
            EXPECT_NEAR(p.w, 60, 2) << "only its ink is stored";
            EXPECT_NEAR(p.trimX, 570, 2);
        }
        // The cast turns a negative page number into a huge one, so this single comparison refuses
        // both ends before the number is used as an index.
        ASSERT_LT(static_cast<size_t>(p.page), atlas.pages.size());
        Png page(out / atlas.pages[static_cast<size_t>(p.page)]);
        // The bar has whole-number edges and a solid fill, so no pixel of it is partly covered.
        // The corner and the dot have soft round edges, and the dot is half transparent besides.
        EXPECT_EQ(p.opaque, p.name.ends_with(".jpg") || p.name == "t_bar.png")
            << "opaque: every stored pixel hides what is behind it";
        // Png can't open a JPEG, and its pixels would not match exactly anyway, so a card is
        // checked by its full size and one solid pixel in its middle.
        if (p.name.ends_with(".jpg")) {
            EXPECT_EQ((Size{p.w, p.h}), (Size{640, 1096}));
            EXPECT_EQ(page.alpha(p.x + 320, p.y + 548), 255);
            continue;
        }
        Png own(out / p.name);
        ASSERT_TRUE(own.ok());
        EXPECT_EQ((Size{p.width, p.height}), own.size());
        int differing = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (page.argb(p.x + x, p.y + y) != own.argb(p.trimX + x, p.trimY + y)) ++differing;
        EXPECT_EQ(differing, 0);
        // The comparison above would still pass if an empty border were stored, or if some ink
        // were left out. Equal boxes rule out both.
        Covered ink = coveredBox(own);
        EXPECT_EQ((Size{p.w, p.h}), ink.size) << "exactly the ink";
    }
    // Pictures never overlap, gutter included.
    for (size_t i = 0; i < atlas.pictures.size(); ++i)
        for (size_t j = i + 1; j < atlas.pictures.size(); ++j) {
            const Packed &a = atlas.pictures[i], &b = atlas.pictures[j];
            // Pictures on different pages can't touch, and one without ink takes up no room.
            if (a.page != b.page || a.w * a.h == 0 || b.w * b.h == 0) continue;
            // Two free pixels are required on at least one side. A picture at x = 0 that is 640
            // wide lets its neighbour start at 642 or later, unless they are apart vertically.
            bool apart =
                a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name;
        }
    // Each picture's ink map: cells of 4 pixels over its ink, set where it draws (and one cell around).
    std::ifstream description(out / "screen.atlas");
    int maps = 0;
    // The description is read a second time because readAtlas does not keep the "ink" lines.
    for (std::string line; std::getline(description, line);) {
        std::istringstream fields(line);
        std::string kind, name, runs;
        int cell = 0, columns = 0, rows = 0;
        if (!(fields >> kind) || kind != "ink") continue;
        fields >> name >> cell >> columns >> rows >> runs;
        SCOPED_TRACE(name);
        ++maps;
        const Packed* p = nullptr;
        for (const Packed& q : atlas.pictures)
            if (q.name == name) p = &q;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cell, 4);
        // Rounded up, so a last, narrower cell still counts: a width of 300 gives 75 columns, and
        // 26 gives 7.
        EXPECT_EQ(columns, (p->w + 3) / 4);
        EXPECT_EQ(rows, (p->h + 3) / 4);
        long total = 0, set = 0;
        // The runs are lengths parted by dots, in turn clear and set, beginning with clear. A box
        // that is set all over therefore begins with a run of 0: for the bar, 75 x 6 cells, that
        // can be "0.450".
        bool on = false;
        std::istringstream lengths(runs);
        for (std::string run; std::getline(lengths, run, '.'); on = !on) {
            total += std::stol(run);
            if (on) set += std::stol(run);
        }
        // The runs must fill the grid exactly; a shortfall or surplus would shift the cells for
        // whoever reads the map.
        EXPECT_EQ(total, static_cast<long>(columns) * rows);
        if (name == "t_bar.png" || name.ends_with(".jpg")) {
            EXPECT_EQ(set, total) << "a full box is hit everywhere";
        }
        if (name == "t_corner.png") {
            EXPECT_LT(set, total) << "a round spot is not hit in the corners of its box";
        }
    }
    // Twelve pictures less the empty one. The count is needed because the loop checks only the
    // maps it finds and would pass over a missing one.
    EXPECT_EQ(maps, 11) << "every picture with ink has its map";
    std::set<std::string> listed;
    std::ifstream stampFile(stamp);
    for (std::string name; std::getline(stampFile, name);) listed.insert(name);
    // Atlas files are listed in the stamp like pictures. Page 1 is certain to exist, as at least
    // two pages were required above.
    EXPECT_TRUE(listed.count("screen.atlas"));
    EXPECT_TRUE(listed.count("screen.atlas.1.png"));
}

namespace {

// The "cover" lines of an atlas description: picture name -> its fully opaque rectangles, in order.
std::map<std::string, std::vector<std::array<int, 4>>> readCovers(const fs::path& file) {
    // A picture without a "cover" line has no entry here.
    std::map<std::string, std::vector<std::array<int, 4>>> covers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name;
        std::array<int, 4> box{};
        // The box is kept only if all four numbers were read: left, top, width and height,
        // measured in the whole picture and not on the page.
        if (fields >> kind >> name && kind == "cover" && fields >> box[0] >> box[1] >> box[2] >> box[3])
            covers[name].push_back(box);
    }
    return covers;
}

}  // namespace

// What lies behind a picture's fully opaque rectangles need not be drawn: the description names the
// largest, then those that add most to it, each at least a finger's width across.
TEST_F(AssetBuildTest, AtlasNamesEachPicturesLargestOpaqueRectangle) {
    // Every shape but the card has whole-number edges. The panel puts two solid parts on a
    // half-transparent sheet, so the rectangles must follow the opaque pixels and not the ink's
    // box, which would start at (20, 100).
    fs::path source = writeSource("panel.svg", svgWith(R"(  <g id="t_panel" class="layer">
    <rect x="20" y="100" width="600" height="800" fill="#000000" opacity="0.5"/>
    <rect x="100" y="200" width="300" height="300" fill="#ffcc00"/>
    <rect x="100" y="500" width="100" height="200" fill="#ffcc00"/>
  </g>
  <g id="t_card" class="layer"><rect x="40" y="200" width="560" height="600" rx="40" fill="#ffeecc"/></g>
  <g id="t_glass" class="layer"><rect x="0" y="0" width="640" height="1096" fill="#ffffff" opacity="0.9"/></g>
  <g id="t_chip" class="item"><rect x="0" y="0" width="20" height="20" fill="#ff0000"/></g>
  <g id="t_back" class="layer jpg"><rect width="640" height="1096" fill="#2040a0"/></g>)"));
    RendererRun run = render(source, {"--atlas"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto covers = readCovers(out / "panel.atlas");
    struct Case {
        const char* picture;
        std::vector<std::array<int, 4>> boxes;
    };
    // The panel's first box covers 300 * 300 = 90000 pixels. The second runs from y = 200 to 700
    // and overlaps it, adding only the 100 x 200 leg below. The card's row is left empty because
    // its boxes depend on how the corners round; it is checked by its own branch.
    const Case cases[] = {
        // The larger of the two opaque parts, then the leg under it with the part beside it.
        {"t_panel.png", {{100, 200, 300, 300}, {100, 200, 100, 500}}},
        // A rounded card: its middle, then its full width and its full height.
        {"t_card.png", {}},
        {"t_glass.png", {}},                  // nothing is fully opaque
        {"t_chip.png", {}},                   // too small to pay
        {"t_back.jpg", {{0, 0, 640, 1096}}},  // opaque all over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // operator[] adds an empty list for a picture without covers, so it compares equal to the
        // empty rows above.
        const auto& found = covers[c.picture];
        if (std::string(c.picture) == "t_card.png") {
            ASSERT_EQ(found.size(), 3u) << "the middle, the full width, the full height";
            // Index 2 of a box is its width and index 3 its height. The search starts after the
            // first box, the middle, and takes the other two in either order; the size check just
            // above is what makes begin() + 1 valid.
            auto spans = [&found](int side, int length) {
                return std::any_of(found.begin() + 1, found.end(),
                                   [=](const auto& b) { return b[side] == length; });
            };
            EXPECT_TRUE(spans(2, 560)) << "one from edge to edge";
            EXPECT_TRUE(spans(3, 600)) << "one from top to bottom";
        } else {
            EXPECT_EQ(found, c.boxes);
        }
        // The boxes of the JPEG were compared exactly above, and Png can't read its pixels.
        if (std::string(c.picture).ends_with(".jpg")) continue;
        Png own(out / c.picture);
        ASSERT_TRUE(own.ok());
        for (const auto& b : found) {
            // This is why the 20 x 20 chip has no box although it is solid.
            EXPECT_GE(std::min(b[2], b[3]), 48) << "a finger's width across";
            // Every seventh pixel is enough to find a soft or empty area and keeps the test quick.
            for (int y = b[1]; y < b[1] + b[3]; y += 7)
                for (int x = b[0]; x < b[0] + b[2]; x += 7) ASSERT_EQ(own.alpha(x, y), 255) << x << ", " << y;
            // Steps of 7 can miss the far edge: in a box 300 wide the last sample is at 294. The
            // four corners are therefore looked at as well, the last at 299.
            for (int y : {b[1], b[1] + b[3] - 1})
                for (int x : {b[0], b[0] + b[2] - 1})
                    ASSERT_EQ(own.alpha(x, y), 255) << "corner " << x << ", " << y;
        }
    }
}

namespace {

// Returns nullptr if the name is not there. The pointer leads into the atlas, so it holds only
// while that atlas lives and its list is unchanged.
const Packed* packed(const Atlas& atlas, const std::string& name) {
    for (const Packed& p : atlas.pictures)
        if (p.name == name) return &p;
    return nullptr;
}

// The source lent from. The bin has a part that is 70% opaque over a solid circle, so its pixels
// depend on blending, and the vase is the one picture that nobody borrows.
const char* kBorrowedFrom = R"(  <g id="t_bin" class="item"><circle cx="60" cy="60" r="40" fill="#3080e0"/>
    <rect x="30" y="50" width="60" height="50" fill="#e04080" opacity="0.7"/></g>
  <g id="t_rug" class="layer"><rect x="100" y="800" width="300" height="120" rx="20" fill="#40c080"/></g>
  <g id="t_vase" class="item"><circle cx="10" cy="10" r="9" fill="#ffcc00"/></g>)";
// The borrowing source, with two pictures of its own and no id in common with the other.
const char* kBorrower =
    R"(  <g id="t_floor" class="layer jpg"><rect width="640" height="1096" fill="#806040"/></g>
  <g id="t_lamp" class="item"><rect x="0" y="0" width="50" height="80" fill="#ffffff"/></g>)";

}  // namespace

// A screen that draws pictures of another source among its own gets them packed into its pages too,
// exactly as their own source draws them, marked as borrowed; their files stay their own source's.
TEST_F(AssetBuildTest, BorrowedPicturesArePackedAsTheirOwnSourceDrawsThem) {
    fs::path other = writeSource("other.svg", svgWith(kBorrowedFrom));
    fs::path room = writeSource("room.svg", svgWith(kBorrower));
    // Each line names a source and, after the colon, its pictures. A # starts a comment, on a line
    // of its own or after the names.
    fs::path list = writeSource("room.borrows",
                                "# what the room draws of other.svg\nother.svg: t_bin.png\n"
                                "other.svg: t_rug.png   # the rug under it\n");
    fs::path stamp = scratch / "room.svg.outputs";
    RendererRun run = render(room, {"--atlas", "--borrow", list.string(), "--stamp", stamp.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(out),
              (std::set<std::string>{"t_floor.jpg", "t_lamp.png", "room.atlas", "room.atlas.0.png"}))
        << "the borrowed pictures' files are written by their own source";
    std::ifstream stampFile(stamp);
    std::string listed((std::istreambuf_iterator<char>(stampFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(listed.find("t_bin"), std::string::npos);
    // The other source is built into the same folder, and only now, because the file list above
    // must show what the room alone wrote. Its files and atlas are what the borrowed copies are
    // measured against.
    ASSERT_EQ(render(other, {"--atlas"}).exitCode, 0);

    Atlas mine = readAtlas(out / "room.atlas"), theirs = readAtlas(out / "other.atlas");
    // The floor, the lamp, the bin and the rug.
    ASSERT_EQ(mine.pictures.size(), 4u) << "t_vase is not borrowed";
    auto covers = readCovers(out / "room.atlas"), ownCovers = readCovers(out / "other.atlas");
    for (const char* name : {"t_bin.png", "t_rug.png", "t_lamp.png"}) {
        SCOPED_TRACE(name);
        const Packed* p = packed(mine, name);
        ASSERT_NE(p, nullptr);
        const Packed* own = packed(theirs, name);
        // The lamp is not in the other atlas, so it must not be marked as borrowed; the bin and
        // the rug are there, so they must be.
        EXPECT_EQ(p->borrowed, own != nullptr);
        if (!own) continue;
        EXPECT_FALSE(own->borrowed);
        // Page, x and y are left out: each atlas packs its pictures in its own way, and only the
        // trimmed box and the full size have to agree.
        EXPECT_EQ((std::array<int, 6>{p->w, p->h, p->trimX, p->trimY, p->width, p->height}),
                  (std::array<int, 6>{own->w, own->h, own->trimX, own->trimY, own->width, own->height}));
        EXPECT_EQ(covers.count(name), ownCovers.count(name));
        // Asking count first keeps operator[] from adding an empty entry to either map.
        if (covers.count(name)) {
            EXPECT_EQ(covers[name], ownCovers[name]);
        }
        // Compares the room's page with the file written by the picture's own source, so two
        // separate runs must have drawn the same pixels.
        Png page(out / mine.pages[static_cast<size_t>(p->page)]), file(out / name);
        ASSERT_TRUE(page.ok() && file.ok());
        int differing = 0;
        for (int y = 0; y < p->h; ++y)
            for (int x = 0; x < p->w; ++x)
                if (page.argb(p->x + x, p->y + y) != file.argb(p->trimX + x, p->trimY + y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

// A list that does not check out stops the build with its file and line named, and nothing is written.
TEST_F(AssetBuildTest, BrokenBorrowListsAreNamedAndWriteNothing) {
    struct Case {
        const char* name;
        const char* list;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"a picture its source lacks", "other.svg: t_bin.png t_none.png\n", 1, "has no picture t_none.png"},
        {"no colon", "# fine\nother.svg t_bin.png\n", 2, "expected 'SOURCE.svg: PICTURE...'"},
        {"no picture", "other.svg:\n", 1, "names no picture"},
        {"one of its own", "other.svg: t_lamp.png\n", 1, "t_lamp.png is a picture of this source"},
        {"itself", "room.svg: t_floor.jpg\n", 1, "cannot borrow its own pictures"},
        {"twice", "other.svg: t_bin.png\nother.svg: t_bin.png\n", 2, "t_bin.png is named twice"},
        {"a source elsewhere", "../other.svg: t_bin.png\n", 1, "expected 'SOURCE.svg: PICTURE...'"},
        {"a missing source", "gone.svg: t_bin.png\n", 1, "cannot open"},
    };
    // Both sources are valid and lie beside the list, so only the list can make a case fail.
    writeSource("other.svg", svgWith(kBorrowedFrom));
    fs::path room = writeSource("room.svg", svgWith(kBorrower));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path list = writeSource("room.borrows", c.list);
        RendererRun run = render(room, {"--atlas", "--borrow", list.string()});
        EXPECT_NE(run.exitCode, 0);
        std::string where = list.string() + ":" + std::to_string(c.line) + ": ";
        // The place may stand anywhere in the message here, unlike for a broken source, where it
        // must come first. It names the list and its line, not the source being built.
        EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // All cases share one output folder, so a file left by an earlier case would show up here
        // too.
        EXPECT_TRUE(filesIn(out).empty()) << "nothing written";
    }
}
