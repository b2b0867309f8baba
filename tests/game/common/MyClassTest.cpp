// The shared effects, run on nodes of a bare scene inside the real headless game.
#include "game/common/MyClass.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/RecordingHost.h"
#include "game/common/Animations.h"
#include "game/common/PrivateMessage.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;

// Gives each effect test a running game whose splash has been swapped for an empty scene, so the
// nodes a test adds are the only ones on it. Tests start an effect straight after set-up and then
// move the clock with at().
class EffectBench : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<qa::Session>(harness::options(folder.path(), "Scene_Splash"));
        auto bare = std::make_unique<eng::Scene>(session->engine(), "EffectBench");
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards
        // and the director owns the scene.
        scene = bare.get();
        session->engine().director().replace(std::move(bare), eng::Transition::none());
        session->frames(1);
        // Measured after the extra frame, so the times given to at() count from the moment the
        // test body begins and not from the session's start.
        start = session->time();
    }

    eng::Engine& engine() { return session->engine(); }
    template <class T>
    T* add(std::unique_ptr<T> node) {
        // The scene takes ownership; tests keep plain pointers, which are good only as long as the
        // scene holds the node.
        return scene->addChild(std::move(node));
    }
    eng::Node* addNode(eng::Vec2 at) {
        auto n = std::make_unique<eng::Node>(engine());
        n->setPosition(at);
        return add(std::move(n));
    }
    eng::ParticleSystem* addParticles(const std::string& def) {
        return add(eng::ParticleSystem::fromDefinition(engine(), def));
    }
    // Advances to `seconds` after the effect was started.
    void at(double seconds) { session->until(start + seconds); }

    // Declared before the session and therefore destroyed after it, so the folder object outlives
    // the game that uses its path.
    harness::TempFolder folder;
    std::unique_ptr<qa::Session> session;
    eng::Scene* scene = nullptr;
    double start = 0;
};

// --- Sparking ---------------------------------------------------------------------------------------

struct SparkCase {
    int n;
    // Voices are numbered from 1, so n = 5 allows 1 to 5, while n = 20 still ends at 10.
    int highestVoice;
    bool everyCallSpeaks;
};
void PrintTo(const SparkCase& c, std::ostream* os) {
    *os << "n " << c.n;
}

class Sparking : public EffectBench, public ::testing::WithParamInterface<SparkCase> {};

TEST_P(Sparking, PlaysTheSparkleEveryTimeAndOnlyVoicesBelowN) {
    const SparkCase c = GetParam();
    constexpr int kCalls = 80;
    auto* sparkle = addParticles("p_done.plist");
    // All eighty calls happen at the same instant on one particle node, so repeated starts must
    // not swallow a sound.
    for (int i = 0; i < kCalls; ++i) MyClass::Sparking(sparkle, c.n);
    at(0.1);
    EXPECT_TRUE(sparkle->emitting());
    EXPECT_EQ(countSince(*session, start, "sound m_sparking.mp3"), kCalls);

    std::set<int> voices;
    auto spoken = eventsStartingWith(*session, "sound m_random_");
    for (auto& e : spoken) {
        // Cuts off the prefix and reads the number after it; stoi stops at the first character
        // that is not a digit, so a file extension does no harm.
        int k = std::stoi(e.text.substr(std::string("sound m_random_").size()));
        EXPECT_GE(k, 1) << e.text;
        EXPECT_LE(k, c.highestVoice) << e.text;
        // The set drops repeats, so its size is the number of different voices heard.
        voices.insert(k);
    }
    // Eighty draws reach every allowed voice.
    EXPECT_EQ(static_cast<int>(voices.size()), c.highestVoice);
    if (c.everyCallSpeaks)
        EXPECT_EQ(static_cast<int>(spoken.size()), kCalls);
    else
        EXPECT_LT(static_cast<int>(spoken.size()), kCalls);

    // The last start was at 0 s, so the burst has ended by 1.1 s however many calls were made.
    at(1.1);
    EXPECT_FALSE(sparkle->emitting());
}

INSTANTIATE_TEST_SUITE_P(VoicesByN, Sparking,
                         ::testing::Values(SparkCase{5, 5, true}, SparkCase{6, 6, true},
                                           // Draws of 10 and more stay silent: there are ten voices.
                                           SparkCase{20, 10, false}));

TEST_F(EffectBench, SparkingWithoutVoicesDoesNotFail) {
    auto* sparkle = addParticles("p_done.plist");
    // With n = 0 there is no voice to draw from; the call must still play its sparkle sound.
    MyClass::Sparking(sparkle, 0);
    at(0.1);
    EXPECT_EQ(countSince(*session, start, "sound m_sparking.mp3"), 1);
    EXPECT_TRUE(eventsStartingWith(*session, "sound m_random_").empty());
}

// --- completion sequence -------------------------------------------------------------------------------

TEST_F(EffectBench, LevelCompletePopsThePanelInAfterTheBurstAndOneInterstitial) {
    // The panel begins hidden and below the screen, so its later place and visibility are the work
    // of the effect.
    eng::Node* panel = addNode({320, -500});
    panel->setVisible(false);
    auto* burst = addParticles("p_done.plist");
    // Adverts are counted as a difference, which keeps requests made while the session started out
    // of the result.
    int adsBefore = session->count("host showSlot1");
    MyClass::levelComplete(panel, burst);

    at(0.1);
    EXPECT_EQ(countSince(*session, start, "sound m_scene_done.mp3"), 1);
    EXPECT_TRUE(burst->emitting());
    at(0.6);
    // The burst ends and the advert is requested between 0.1 s and 0.6 s, well before the panel
    // shows.
    EXPECT_FALSE(burst->emitting());
    EXPECT_EQ(session->count("host showSlot1"), adsBefore + 1);
    at(2.4);
    // The panel stays hidden until at least 2.4 s and is at rest in full size by 3.3 s. It then
    // rises 15 units, from 548 to 563, and is back at 3.8 s.
    EXPECT_FALSE(panel->visible());

    at(3.3);
    EXPECT_TRUE(panel->visible());
    EXPECT_NEAR(panel->position().x, 320, 0.01);
    EXPECT_NEAR(panel->position().y, 548, 0.01);
    EXPECT_NEAR(panel->scaleX(), 1, 1e-4);
    EXPECT_NEAR(panel->scaleY(), 1, 1e-4);
    at(3.5);
    EXPECT_NEAR(panel->position().y, 563, 0.01);
    at(3.8);
    EXPECT_NEAR(panel->position().y, 548, 0.01);

    at(6);
    // Checked again long after the panel has settled, to catch a second advert from a late or
    // repeated step.
    EXPECT_EQ(session->count("host showSlot1"), adsBefore + 1);
    EXPECT_TRUE(eventsStartingWith(*session, "save ").empty()) << "the completion grants nothing";
}

// --- popup entrances --------------------------------------------------------------------------------------

struct Entrance {
    const char* name;
    // Both nodes are always handed over; an effect that needs only the popup ignores the second.
    std::function<void(eng::Node* popup, eng::Node* other)> run;
    // Where the effect puts the popup within the call itself, before a frame has run.
    eng::Vec2 from;
    // Seconds after the start: first arrival in the middle, top of the bounce, and return to the
    // middle.
    double restAt, bounceAt, settledAt;
    // Height at the top of the bounce: 558 is 10 above the resting 548, and 563 is 15 above it.
    float bounceY;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const Entrance& c, std::ostream* os) {
    *os << c.name;
}

class PopupEntrance : public EffectBench, public ::testing::WithParamInterface<Entrance> {};

TEST_P(PopupEntrance, ComesFromOffScreenBouncesAndSettlesInTheMiddle) {
    const Entrance& e = GetParam();
    // This place matches neither starting point, so the position check proves that the effect
    // moved the popup there.
    eng::Node* popup = addNode({10, 10});
    popup->setVisible(false);
    eng::Node* other = addNode({100, 700});
    e.run(popup, other);
    // No time passes before these three checks: visibility, place and zero scale must be set at
    // once, or the popup would flash at its old place for a frame.
    EXPECT_TRUE(popup->visible());
    EXPECT_EQ(popup->position(), e.from);
    EXPECT_EQ(popup->scaleX(), 0.f);

    at(e.restAt);
    EXPECT_NEAR(popup->position().y, 548, 0.01);
    EXPECT_NEAR(popup->scaleX(), 1, 1e-4);
    at(e.bounceAt);
    EXPECT_NEAR(popup->position().y, e.bounceY, 0.01);
    at(e.settledAt);
    EXPECT_NEAR(popup->position().x, 320, 0.01);
    EXPECT_NEAR(popup->position().y, 548, 0.01);
}

// The two popups start 1000 units from the middle on opposite sides: 548 - 1000 = -452 is below
// the screen and 548 + 1000 = 1548 is above it.
INSTANTIATE_TEST_SUITE_P(Helpers, PopupEntrance,
                         ::testing::Values(Entrance{"buyCoins",
                                                    [](eng::Node* p, eng::Node*) { MyClass::buyCoins(p); },
                                                    {320, -452},
                                                    0.6,
                                                    0.8,
                                                    1.0,
                                                    558},
                                           Entrance{
                                               "miniGameBtn",
                                               [](eng::Node* p, eng::Node* o) { MyClass::miniGameBtn(p, o); },
                                               {320, 1548},
                                               0.6,
                                               0.8,
                                               1.0,
                                               563}),
                         harness::ByName());

TEST_F(EffectBench, BuyCoinsRingsTheCoin) {
    MyClass::buyCoins(addNode({0, 0}));
    // The clock has not moved, so the sound belongs to the call and not to a later step.
    EXPECT_EQ(countSince(*session, start, "sound m_coin.mp3"), 1);
}

TEST_F(EffectBench, MiniGameBtnSendsTheOldPopupDownAndHidesIt) {
    eng::Node* incoming = addNode({0, 0});
    eng::Node* outgoing = addNode({100, 700});
    MyClass::miniGameBtn(incoming, outgoing);
    at(0.5);
    // The old popup must stay visible while it leaves; hiding it at the start would cut off its
    // way down.
    EXPECT_TRUE(outgoing->visible());
    at(0.7);
    EXPECT_FALSE(outgoing->visible());
    EXPECT_NEAR(outgoing->position().y, -300, 0.01);
    EXPECT_NEAR(outgoing->scaleX(), 0, 1e-4);
}

// --- coin flights -------------------------------------------------------------------------------------

TEST_F(EffectBench, CoinFlightToTheCounterShowsTheValueItIsGiven) {
    eng::Node* coin = addNode({100, 100});
    coin->setVisible(false);
    auto* label = add(std::make_unique<eng::Label>(engine(), "7", "f_DalelandsUncialCondensed.otf", 32,
                                                   eng::Color{0, 0, 0, 255}));
    // The label reads 7 and the value passed is 0, so showing "0" proves that the number is set as
    // given; adding it would leave "7".
    MyClass::coins(coin, label, 0);
    EXPECT_TRUE(coin->visible());
    EXPECT_EQ(coin->scaleX(), 2.f);
    EXPECT_EQ(countSince(*session, start, "sound m_coin.mp3"), 1);
    // The coin lands between 0.45 s and 0.55 s, and the label must not change before it does.
    at(0.45);
    EXPECT_EQ(label->text(), "7");
    at(0.55);
    EXPECT_EQ(label->text(), "0");
    EXPECT_FALSE(coin->visible());
    // The label is given no position in this test, so this form of the flight ends at a fixed
    // spot. The form that also takes a sparkle flies to the label.
    EXPECT_NEAR(coin->position().x, 320, 0.01);
    EXPECT_NEAR(coin->position().y, 808, 0.01);
    EXPECT_NEAR(coin->scaleX(), 0, 1e-4);
}

TEST_F(EffectBench, CoinFlightToTheLabelBurstsTheSparkleThereForOneSecond) {
    eng::Node* coin = addNode({180, 798});
    auto* label = add(std::make_unique<eng::Label>(engine(), "", "f_DalelandsUncialCondensed.otf", 32,
                                                   eng::Color{0, 0, 0, 255}));
    label->setPosition({350, 978});
    auto* sparkle = addParticles("p_coin.plist");
    sparkle->setPosition({90, 948});
    MyClass::coins(coin, label, sparkle, 150);
    // The sparkle is moved from its own place to the label at once, but stays quiet until the coin
    // arrives.
    EXPECT_EQ(sparkle->position(), (eng::Vec2{350, 978}));
    at(0.45);
    EXPECT_FALSE(sparkle->emitting());
    at(0.55);
    EXPECT_EQ(label->text(), "150");
    EXPECT_FALSE(coin->visible());
    EXPECT_NEAR(coin->position().x, 350, 0.01);
    EXPECT_NEAR(coin->position().y, 978, 0.01);
    EXPECT_TRUE(sparkle->emitting());
    // The coin lands at about 0.5 s, so a burst of one second is over by 1.6 s.
    at(1.6);
    EXPECT_FALSE(sparkle->emitting());
}

// --- pictures and pulses
// ------------------------------------------------------------------------------------

TEST_F(EffectBench, EyesBlinkQuicklyStayOpenASecondAndCloseShortly) {
    auto* eyes = add(eng::Sprite::fromPicture(engine(), "sh_eyes_open.png"));
    ASSERT_TRUE(eyes->hasPicture()) << "needs the built home pictures";
    MyClass::eyeOpenClose(eyes, "sh_eyes_open.png", "sh_eyes_close.png");
    // From 1.7 s on the samples repeat those taken 1.6 s earlier: 1.7 matches 0.1, 1.9 matches
    // 0.3, 2.1 matches 0.5 and 3.1 matches 1.5. This shows that the blink loops and does not stop
    // after one round.
    struct Expect {
        double t;
        const char* picture;
    } timeline[] = {{0.1, "sh_eyes_open.png"},  {0.3, "sh_eyes_close.png"}, {0.5, "sh_eyes_open.png"},
                    {1.3, "sh_eyes_open.png"},  {1.5, "sh_eyes_close.png"}, {1.7, "sh_eyes_open.png"},
                    {1.9, "sh_eyes_close.png"}, {2.1, "sh_eyes_open.png"},  {3.1, "sh_eyes_close.png"}};
    for (auto& e : timeline) {
        at(e.t);
        EXPECT_EQ(eyes->pictureName(), e.picture) << "at " << e.t << " s";
    }
}

TEST_F(EffectBench, ChangeTextureKeepsPlacementAndIgnoresMissingPictures) {
    auto* sprite = add(eng::Sprite::fromPicture(engine(), "sh_bucket_1.png"));
    ASSERT_TRUE(sprite->hasPicture()) << "needs the built home pictures";
    sprite->setPosition({320, 548});
    sprite->setScale(0.5f);
    sprite->setRotation(30);
    // A running action is added along with the unusual scale and rotation, so a swap that rebuilt
    // or reset the sprite would be noticed.
    sprite->run(eng::moveBy(1_s, {100, 0}));
    Animations::changetexture(sprite, "sh_bucket_2.png");
    EXPECT_EQ(sprite->pictureName(), "sh_bucket_2.png");
    EXPECT_TRUE(sprite->hasPicture());
    EXPECT_EQ(sprite->position(), (eng::Vec2{320, 548}));
    EXPECT_EQ(sprite->scaleX(), 0.5f);
    EXPECT_EQ(sprite->rotation(), 30.f);
    EXPECT_EQ(sprite->runningActions(), 1u);

    eng::Size before = sprite->contentSize();
    // An unknown picture must leave the sprite as it was, in name and in size, instead of blank.
    Animations::changetexture(sprite, "no_such_picture.png");
    EXPECT_EQ(sprite->pictureName(), "sh_bucket_2.png");
    EXPECT_EQ(sprite->contentSize(), before);
}

TEST_F(EffectBench, ScaleUpDown2PulsesBetweenNineAndElevenTenths) {
    eng::Node* icon = addNode({0, 0});
    Animations::scaleUpDown2(icon);
    // The samples fall on the turning points, one second apart. Five of them cover two full
    // pulses, so a pulse that ran only once would fail.
    const struct {
        double t;
        float scale;
    } timeline[] = {{1.0, 0.9f}, {2.0, 1.1f}, {3.0, 0.9f}, {4.0, 1.1f}, {5.0, 0.9f}};
    for (auto& e : timeline) {
        at(e.t);
        EXPECT_NEAR(icon->scaleX(), e.scale, 1e-4) << e.t;
    }
}

TEST_F(EffectBench, StoreLinksGoThroughTheHostMessages) {
    MyClass::rateUs(engine());
    MyClass::moreGames(engine());
    // One call leaves two marks in the trace: the message to the host and the link that it opens.
    EXPECT_EQ(session->count("host rateUs"), 1);
    EXPECT_EQ(session->count("host moreGames"), 1);
    EXPECT_EQ(session->count("link https://play.google.com/store/apps/details?id=com.larkspin.chalkstorm"),
              1);
    EXPECT_EQ(session->count("link https://play.google.com/store/apps/developer?id=larkspin"), 1);
}

// --- host messages ----------------------------------------------------------------------------------------

struct HostCase {
    const char* text;
    // The class and method names expected on the platform side, in order; empty when the text must
    // trigger nothing.
    std::vector<eng::RecordingHost::Call> calls;
    std::vector<std::string> links;
};
void PrintTo(const HostCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class HostMessage : public EffectBench, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostMessage, ReachesOnlyTheHostActionOfItsExactText) {
    const HostCase& c = GetParam();
    // A cast to a reference throws if the host is of another type, so the test fails here and does
    // not go on with a null pointer.
    auto& host = dynamic_cast<eng::RecordingHost&>(engine().host());
    // Drops what start-up has already recorded, because the comparisons below are with complete
    // lists.
    host.clear();
    privateMessage(engine(), c.text);
    EXPECT_EQ(host.calls(), c.calls);
    EXPECT_EQ(host.links(), c.links);
    // The message is traced once even when the host has no action for it.
    EXPECT_EQ(countSince(*session, start, std::string("host ") + c.text), 1);
}

// The near misses show that the whole text must match: "showSlot" is too short, "showSlot1 " has a
// space too many and "rateus" differs only in case.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostMessage,
    ::testing::Values(
        HostCase{"rateUs", {}, {"https://play.google.com/store/apps/details?id=com.larkspin.chalkstorm"}},
        HostCase{"moreGames", {}, {"https://play.google.com/store/apps/developer?id=larkspin"}},
        HostCase{"cacheSlot1", {{"AppActivity", "preloadInterstitialAd"}}, {}},
        HostCase{"showSlot1", {{"AdmobManager", "ShowInterstitialAd"}}, {}},
        HostCase{"showSlotB", {{"AdmobManager", "ShowBannerAd"}}, {}},
        HostCase{"hideSlotB", {{"AdmobManager", "HideBannerAd"}}, {}},
        // No action: the texts the bridge ignores, and near misses of the ones it knows.
        HostCase{"promo", {}, {}}, HostCase{"cacheSlot2", {}, {}}, HostCase{"showSlot2", {}, {}},
        HostCase{"loadBanners", {}, {}}, HostCase{"showSlotBT", {}, {}}, HostCase{"icon1", {}, {}},
        HostCase{"privacyPolicy", {}, {}}, HostCase{"showSlot", {}, {}}, HostCase{"showSlot1 ", {}, {}},
        HostCase{"rateus", {}, {}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so other characters are
        // replaced. The index keeps similar names apart: "showSlot1" becomes showSlot1_3 and
        // "showSlot1 " becomes showSlot1__14.
        std::string name;
        for (const char* c = info.param.text; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name + "_" + std::to_string(info.index);
    });

}  // namespace
