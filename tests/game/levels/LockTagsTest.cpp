// The decoration levels' locked items: a child sees what a locked item is. Its lock tag is a small
// badge that keeps to its own tile and leaves most of the tile, and its middle, showing. And the
// bouquet's category buttons and card button stand in one column on their tray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/nodes/Sprite.h"
#include "tests/game/levels/BouquetTestSupport.h"
#include "tests/game/levels/CoinStoreTestSupport.h"

namespace {

using harness::TempFolder;

struct Coverage {
    int itemPoints = 0;     // where the item draws
    int coveredPoints = 0;  // of those, where its tag draws too
    int tagPoints = 0;      // where the tag draws
    int tagOutside = 0;     // of those, outside the item's box (give or take a point of the ink grid)
};

Coverage coverage(const eng::Sprite* item, const eng::Sprite* tag) {
    Coverage c;
    const eng::Rect box = item->boundingBox();
    const eng::Rect near{box.origin - eng::Vec2{2, 2}, {box.size.width + 4, box.size.height + 4}};
    eng::Rect t = tag->boundingBox();
    float x0 = std::min(box.minX(), t.minX()), x1 = std::max(box.maxX(), t.maxX());
    float y0 = std::min(box.minY(), t.minY()), y1 = std::max(box.maxY(), t.maxY());
    const eng::Rect all{{x0, y0}, {x1 - x0, y1 - y0}};
    for (float y = std::floor(all.minY()) + 0.5f; y < all.maxY(); y += 1)
        for (float x = std::floor(all.minX()) + 0.5f; x < all.maxX(); x += 1) {
            bool onItem = item->hitAt({x, y}), onTag = tag->hitAt({x, y});
            c.itemPoints += onItem;
            c.coveredPoints += onItem && onTag;
            c.tagPoints += onTag;
            c.tagOutside += onTag && !near.contains({x, y});
        }
    return c;
}

// Every shown tag of category c's open row against its item.
template <class Screen>
void expectTagsLeaveTheItemsShowing(Screen* screen, int c) {
    int tags = 0;
    for (int n = 0; n < screen->picker().itemCount(); ++n) {
        eng::Sprite* tag = screen->picker().lockTag(c, n);
        if (!tag || !tag->visible()) continue;
        ++tags;
        eng::Sprite* item = screen->picker().itemButton(c, n);
        ASSERT_TRUE(item->visible()) << c << " " << n;
        Coverage k = coverage(item, tag);
        EXPECT_GT(k.tagPoints, 0) << c << " " << n;
        EXPECT_GT(k.itemPoints, 0) << c << " " << n;
        EXPECT_EQ(k.tagOutside, 0) << "the tag of item " << n << " of category " << c << " reaches past it";
        EXPECT_LE(k.coveredPoints * 10, k.itemPoints * 3)
            << "the tag of item " << n << " of category " << c << " hides " << k.coveredPoints << " of "
            << k.itemPoints << " points";
        eng::Vec2 middle = item->position();
        for (float dy = -10; dy <= 10; dy += 2)
            for (float dx = -10; dx <= 10; dx += 2)
                EXPECT_FALSE(tag->hitAt(middle + eng::Vec2{dx, dy}))
                    << "the tag of item " << n << " of category " << c << " covers its middle";
    }
    EXPECT_GT(tags, 0) << c;
}

class BouquetTags : public ::testing::TestWithParam<int> {};

TEST_P(BouquetTags, LeaveTheLockedItemsShowing) {
    TempFolder folder;
    qa::Session s(bouquet::options(folder));
    s.until(bouquet::kIntroOver);
    bouquet::openCategory(s, GetParam());
    expectTagsLeaveTheItemsShowing(bouquet::level(s), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryCategory, BouquetTags, ::testing::Range(0, bouquet::Level::kCategories));

class NoteBoardTags : public ::testing::TestWithParam<int> {};

TEST_P(NoteBoardTags, LeaveTheLockedItemsShowing) {
    TempFolder folder;
    qa::Session s(storetest::boardOptions(folder.path()));
    s.until(storetest::kIntroOver);
    storetest::openCategory(s, GetParam());
    expectTagsLeaveTheItemsShowing(storetest::board(s), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryCategory, NoteBoardTags, ::testing::Range(0, storetest::Board::kCategories));

// The middle of what a picture draws along the row through its centre.
float inkMiddleX(const eng::Sprite* s) {
    eng::Rect box = s->boundingBox();
    float y = (box.minY() + box.maxY()) / 2, first = NAN, last = NAN;
    for (float x = std::floor(box.minX()) + 0.5f; x < box.maxX(); x += 1)
        if (s->hitAt({x, y})) {
            if (std::isnan(first)) first = x;
            last = x;
        }
    return (first + last) / 2;
}

TEST(BouquetTray, CategoryButtonsAndTheCardButtonStandInOneColumn) {
    TempFolder folder;
    qa::Session s(bouquet::options(folder));
    s.until(bouquet::kIntroOver);
    bouquet::Level* l = bouquet::level(s);
    const float column = inkMiddleX(l->categoryButton(0));
    ASSERT_FALSE(std::isnan(column));
    for (int c = 1; c < bouquet::Level::kCategories; ++c)
        EXPECT_NEAR(inkMiddleX(l->categoryButton(c)), column, 2.f) << l->categoryButton(c)->pictureName();
    EXPECT_NEAR(inkMiddleX(l->cardButton()), column, 2.f);
}

}  // namespace
