// Particle definitions (plist files) and the particle system's start / stop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nodes/ParticleDefinition.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/services/Assets.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::Duration;
using eng::ParticleDefinition;
using namespace eng::literals;

// The quads drawn of a picture this frame, however they were submitted.
std::size_t quadsOf(const chalk::test::FakeRenderer& renderer, const std::string& picture) {
    // A quad is two triangles, so six vertices: one draw of 180 vertices counts as 30 quads, the
    // same as 30 draws of six. Tests can thus count particles without depending on batching.
    std::size_t quads = 0;
    for (const auto& draw : renderer.drawsOf(picture)) quads += draw.vertices.size() / 6;
    return quads;
}

// Wraps the given key and value elements in a complete document with a dictionary at the top, so a
// test spells out only the entries it is about. An empty string gives a valid, empty dictionary.
std::string plist(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)" + entries +
           R"(
</dict>
</plist>
)";
}

struct KeyCase {
    const char* key;
    const char* value;  // the element after the key
    std::function<void(const ParticleDefinition&)> check;
    // GoogleTest needs distinct names within a suite, and "additive" appears twice, once for true
    // and once for false.
    const char* caseName = nullptr;  // where one key has several cases; the key's own name otherwise
};

const char* nameOf(const KeyCase& c) {
    return c.caseName ? c.caseName : c.key;
}

// GoogleTest finds this overload by argument type and uses it in failure messages; without it the
// struct would be shown as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class DefinitionKey : public ::testing::TestWithParam<KeyCase> {};

// The dictionary holds just the key under test, so the checked field can't have been set by a
// neighbouring entry.
TEST_P(DefinitionKey, IsRead) {
    const KeyCase& c = GetParam();
    auto d = ParticleDefinition::parse(plist(std::string("<key>") + c.key + "</key>" + c.value));
    ASSERT_TRUE(d.has_value());
    c.check(*d);
}

// The name serves twice, turned into text for the plist key and used as the member to read, so
// this works only where both are spelled alike. The text must be a string literal, since it is
// joined to the tags at compile time.
#define REAL_KEY(name, text, expected)                                             \
    KeyCase {                                                                      \
#name, "<real>" text "</real>",                                            \
            [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.name, expected); } \
    }

// The last case gives an unknown key a nested array: parsing must still succeed, and the string
// inside must not end up as the texture.
INSTANTIATE_TEST_SUITE_P(
    Particles, DefinitionKey,
    ::testing::Values(
        KeyCase{"texture", "<string>p_star.png</string>",
                [](const ParticleDefinition& d) { EXPECT_EQ(d.texture, "p_star.png"); }},
        KeyCase{"maxParticles", "<integer>60</integer>",
                [](const ParticleDefinition& d) { EXPECT_EQ(d.maxParticles, 60); }},
        REAL_KEY(duration, "0.4", 0.4f), REAL_KEY(emissionRate, "150", 150.f),
        REAL_KEY(lifetime, "0.8", 0.8f), REAL_KEY(lifetimeVariance, "0.25", 0.25f),
        REAL_KEY(speed, "240", 240.f), REAL_KEY(speedVariance, "80", 80.f), REAL_KEY(angle, "270", 270.f),
        REAL_KEY(angleVariance, "180", 180.f), REAL_KEY(gravityX, "12", 12.f),
        REAL_KEY(gravityY, "-350", -350.f), REAL_KEY(sourceVarianceX, "10", 10.f),
        REAL_KEY(sourceVarianceY, "11", 11.f), REAL_KEY(startSize, "30", 30.f),
        REAL_KEY(startSizeVariance, "10", 10.f), REAL_KEY(endSize, "8", 8.f),
        REAL_KEY(endSizeVariance, "3", 3.f), REAL_KEY(startSpin, "5", 5.f),
        REAL_KEY(startSpinVariance, "45", 45.f), REAL_KEY(endSpin, "90", 90.f),
        REAL_KEY(endSpinVariance, "46", 46.f),
        KeyCase{"startColor", "<string>1 0.82 0.2 1</string>",
                [](const ParticleDefinition& d) {
                    // The four numbers are separated by blanks and read in the order red, green,
                    // blue, alpha.
                    EXPECT_FLOAT_EQ(d.startColor.r, 1);
                    EXPECT_FLOAT_EQ(d.startColor.g, 0.82f);
                    EXPECT_FLOAT_EQ(d.startColor.b, 0.2f);
                    EXPECT_FLOAT_EQ(d.startColor.a, 1);
                }},
        KeyCase{"startColorVariance", "<string>0 0.1 0.1 0</string>",
                [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.startColorVariance.g, 0.1f); }},
        KeyCase{"endColor", "<string>1 0.6 0.05 0.5</string>",
                [](const ParticleDefinition& d) {
                    EXPECT_FLOAT_EQ(d.endColor.b, 0.05f);
                    EXPECT_FLOAT_EQ(d.endColor.a, 0.5f);
                }},
        KeyCase{"endColorVariance", "<string>0.3 0 0 0</string>",
                [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.endColorVariance.r, 0.3f); }},
        KeyCase{"additive", "<true/>", [](const ParticleDefinition& d) { EXPECT_TRUE(d.additive); },
                "additiveTrue"},
        KeyCase{"additive", "<false/>", [](const ParticleDefinition& d) { EXPECT_FALSE(d.additive); },
                "additiveFalse"},
        KeyCase{"unknownKey", "<array><string>x</string></array>",
                [](const ParticleDefinition& d) { EXPECT_EQ(d.texture, ""); }}),
    [](const auto& info) { return std::string(nameOf(info.param)); });

TEST(ParticleDefinition, AnEmptyDictionaryHasTheDocumentedDefaults) {
    auto d = ParticleDefinition::parse(plist(""));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->texture, "") << "the engine's default particle picture";
    EXPECT_EQ(d->maxParticles, 100);
    // A negative duration means no time limit: the Emitter tests below set none and still see
    // emission after two seconds.
    EXPECT_FLOAT_EQ(d->duration, -1);
    // No emissionRate is given here, so the rate is derived from the other two defaults: 100
    // particles / 1 second = 100 a second.
    EXPECT_FLOAT_EQ(d->rate(), 100) << "maxParticles / lifetime";
    EXPECT_FLOAT_EQ(d->lifetime, 1);
    EXPECT_FLOAT_EQ(d->speed, 100);
    EXPECT_FLOAT_EQ(d->angle, 90);
    EXPECT_FLOAT_EQ(d->startSize, 32);
    EXPECT_FLOAT_EQ(d->endSize, 32);
    EXPECT_FLOAT_EQ(d->startColor.a, 1);
    // With a start alpha of 1 this makes a particle fade out over its life unless the definition
    // says otherwise.
    EXPECT_FLOAT_EQ(d->endColor.a, 0);
    EXPECT_FALSE(d->additive);
}

// Line breaks and a comment between the elements must not separate a key from its value. The final
// key has no value at all: angle keeps its default of 90, and the speed read before it still
// counts.
TEST(ParticleDefinition, KeysAndValuesOnSeparateLinesAndAMissingLastValue) {
    auto d = ParticleDefinition::parse(
        plist("<key>speed</key>\n  <real>12</real>\n<!-- note -->\n<key>angle</key>"));
    ASSERT_TRUE(d.has_value());
    EXPECT_FLOAT_EQ(d->speed, 12);
    EXPECT_FLOAT_EQ(d->angle, 90);
}

// This count still fits a 32-bit integer, so it exercises the cap alone; a number too long for any
// integer type is among the cases further down.
TEST(ParticleDefinition, AHugeParticleCountIsCapped) {
    auto d = ParticleDefinition::parse(plist("<key>maxParticles</key><integer>99999999</integer>"));
    ASSERT_TRUE(d.has_value());
    EXPECT_LE(d->maxParticles, 2000);
}

// Values only a damaged or hand-edited definition holds: each is kept finite and in a sane range, and
// said once.
struct UnsafeValue {
    const char* entry;
    std::function<void(const ParticleDefinition&)> check;
};

void PrintTo(const UnsafeValue& c, std::ostream* os) {
    *os << c.entry;
}

class UnsafeDefinitionValue : public ::testing::TestWithParam<UnsafeValue> {};

// One bad value doesn't cost the whole definition: parsing succeeds, the field gets a usable
// value, and exactly one problem is reported, neither none nor a repeat.
TEST_P(UnsafeDefinitionValue, IsRejectedOrClampedAndNamed) {
    std::vector<std::string> problems;
    auto d = ParticleDefinition::parse(plist(GetParam().entry), &problems);
    ASSERT_TRUE(d.has_value());
    GetParam().check(*d);
    EXPECT_EQ(problems.size(), 1u);
}

// Two outcomes are expected. Finite values out of range are pulled to a limit: 1e30 fits a float
// and ends at 2048 or less, a count of -5 becomes 0, a green of 7 becomes 1. Values that are not
// finite fall back to the default, and so does 1e39, which is beyond a float's largest value of
// about 3.4e38: speed returns to 100. The entries are XML and can't serve as test names, so the
// index does.
INSTANTIATE_TEST_SUITE_P(
    Particles, UnsafeDefinitionValue,
    ::testing::Values(UnsafeValue{"<key>startSize</key><real>100000</real>",
                                  [](const ParticleDefinition& d) { EXPECT_LE(d.startSize, 2048); }},
                      UnsafeValue{"<key>endSize</key><real>1e30</real>",
                                  [](const ParticleDefinition& d) { EXPECT_LE(d.endSize, 2048); }},
                      UnsafeValue{"<key>lifetime</key><real>inf</real>",
                                  [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.lifetime, 1); }},
                      UnsafeValue{
                          "<key>lifetimeVariance</key><real>nan</real>",
                          [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.lifetimeVariance, 0); }},
                      UnsafeValue{"<key>speed</key><real>1e39</real>",
                                  [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.speed, 100); }},
                      UnsafeValue{"<key>emissionRate</key><real>1e12</real>",
                                  [](const ParticleDefinition& d) { EXPECT_LE(d.emissionRate, 10000); }},
                      UnsafeValue{"<key>duration</key><real>-inf</real>",
                                  [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.duration, -1); }},
                      UnsafeValue{"<key>maxParticles</key><integer>99999999999999999999</integer>",
                                  [](const ParticleDefinition& d) { EXPECT_EQ(d.maxParticles, 2000); }},
                      UnsafeValue{"<key>maxParticles</key><integer>-5</integer>",
                                  [](const ParticleDefinition& d) { EXPECT_EQ(d.maxParticles, 0); }},
                      UnsafeValue{"<key>startColor</key><string>nan 1 1 1</string>",
                                  [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.startColor.r, 1); }},
                      UnsafeValue{"<key>endColor</key><string>1 7 1 1</string>",
                                  [](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.endColor.g, 1); }}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// The counterpart of the cases above: ordinary values must report nothing, and the blanks around
// 70 are part of the number's text, not a problem.
TEST(ParticleDefinition, TheGamesOwnValuesPassWithoutAWord) {
    std::vector<std::string> problems;
    auto d = ParticleDefinition::parse(
        plist("<key>startSize</key><real> 70 </real><key>endColor</key><string>0.3 0.28 0.3 0</string>"
              "<key>maxParticles</key><integer>120</integer>"),
        &problems);
    ASSERT_TRUE(d.has_value());
    EXPECT_FLOAT_EQ(d->startSize, 70);
    // The message is evaluated only if the expectation fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

struct DamagedFile {
    const char* name;
    const char* content;  // nullptr: no file at all
};

void PrintTo(const DamagedFile& c, std::ostream* os) {
    *os << c.name;
}

class DamagedDefinition : public ::testing::TestWithParam<DamagedFile> {};

// A definition that can't be read still yields a node that can be added, started, stopped and
// drawn, so callers need no null check. It stays inert instead.
TEST_P(DamagedDefinition, MakesASystemThatNeverEmitsAndIsRecordedAsMissing) {
    TestEngine t;
    // The default picture is present, so an empty frame can only come from the definition and not
    // from a picture that failed to load.
    t.renderer().addPicture("p_dot.png", 16, 16);
    // The test is on the pointer, not the text: "" writes a file of zero bytes, while nullptr
    // leaves the file absent.
    if (GetParam().content) t.writeAsset("p_bad.plist", GetParam().content);
    eng::Scene* scene = t.startScene();
    auto* system = scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_bad.plist"));
    EXPECT_FALSE(system->loaded());
    EXPECT_FALSE(system->emitting());
    // Neither a first start nor one after a stop may bring the system to life.
    system->start();
    system->stop();
    system->start();
    t.runFor(1_s);
    EXPECT_EQ(system->liveParticles(), 0u);
    t.engine().render();
    EXPECT_TRUE(t.renderer().draws().empty());
    EXPECT_TRUE(t.engine().assets().missing().count("p_bad.plist"));
}

// The cases fail at different stages: no file, no bytes, XML cut off inside a tag, binary data, a
// plist with an array where the dictionary belongs, and a dictionary under a root that isn't a
// plist.
INSTANTIATE_TEST_SUITE_P(
    Particles, DamagedDefinition,
    ::testing::Values(
        DamagedFile{"missing", nullptr}, DamagedFile{"empty", ""},
        DamagedFile{"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>speed</key><re"},
        DamagedFile{"notXml", "\x89PNG\r\n\x1a\n\x01\x02garbage"},
        DamagedFile{"arrayAtTheTop", "<plist version=\"1.0\"><array><real>1</real></array></plist>"},
        DamagedFile{"otherRoot", "<svg><dict/></svg>"}),
    [](const auto& info) { return std::string(info.param.name); });

class Emitter : public ::testing::Test {
protected:
    // At 60 a second and one second of life about 60 particles are alive at once, well below the
    // maximum of 200, so the counts in these tests come from rate and lifetime and not from the
    // cap. No texture is named, so the default picture p_dot.png is drawn.
    void SetUp() override {
        t.renderer().addPicture("p_dot.png", 16, 16);
        t.writeAsset("p_test.plist",
                     plist("<key>maxParticles</key><integer>200</integer>"
                           "<key>emissionRate</key><real>60</real>"
                           "<key>lifetime</key><real>1</real>"
                           "<key>speed</key><real>50</real><key>speedVariance</key><real>20</real>"
                           "<key>angleVariance</key><real>180</real>"));
        scene = t.startScene();
        system = scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_test.plist"));
        system->setPosition({320, 548});
    }
    TestEngine t;
    // Both are plain pointers to nodes used through the engine above; the fixture doesn't delete
    // them.
    eng::Scene* scene;
    eng::ParticleSystem* system;
};

TEST_F(Emitter, EmitsFromCreationAtItsRate) {
    EXPECT_TRUE(system->loaded());
    EXPECT_TRUE(system->emitting());
    t.runFor(0.5_s);
    // 0.5 s at 60 a second is 30, and none has reached the end of its one-second life yet.
    EXPECT_EQ(system->liveParticles(), 30u);
    t.runFor(1.5_s);
    // Two seconds in, births and deaths balance. The tolerance of one covers a particle that is
    // due to die right at the frame boundary.
    EXPECT_NEAR(static_cast<double>(system->liveParticles()), 60, 1)
        << "one second of lifetime at 60 a second";
    t.engine().render();
    // A particle in its very last moment has faded to nothing and is not drawn.
    EXPECT_NEAR(static_cast<double>(quadsOf(t.renderer(), "p_dot.png")),
                static_cast<double>(system->liveParticles()), 1);
    // All of them in one submission.
    EXPECT_EQ(t.renderer().drawsOf("p_dot.png").size(), 1u);
}

TEST_F(Emitter, StopEmitsNoMoreWhileTheLiveParticlesFinishTheirLife) {
    t.runFor(1.5_s);
    std::size_t live = system->liveParticles();
    system->stop();
    EXPECT_FALSE(system->emitting());
    // The count may fall in this frame, as old particles expire, but it must not rise.
    t.frames(1);
    EXPECT_LE(system->liveParticles(), live);
    EXPECT_GT(system->liveParticles(), 0u) << "live ones are not cut short";
    std::size_t before = system->liveParticles();
    for (int i = 0; i < 30; ++i) {
        t.frames(1);
        EXPECT_LE(system->liveParticles(), before);
        before = system->liveParticles();
    }
    // The youngest particle was born just before the stop and lives one second, so the single
    // frames above and this run must together cover that second.
    t.runFor(0.6_s);
    EXPECT_EQ(system->liveParticles(), 0u);
}

TEST_F(Emitter, StartRestartsTheEmissionFromTheBeginning) {
    system->stop();
    // Waiting out the one-second lifetime empties the system, so the 15 counted below (0.25 s at
    // 60 a second) are all new, with nothing left over or made up for the pause.
    t.runFor(1_s);
    EXPECT_EQ(system->liveParticles(), 0u);
    system->start();
    EXPECT_TRUE(system->emitting());
    t.runFor(0.25_s);
    EXPECT_EQ(system->liveParticles(), 15u);
}

TEST_F(Emitter, ParticlesStayWhereTheyWereBornWhenTheEmitterMoves) {
    t.runFor(0.2_s);
    // Stopping first means no particle can be born at the new position, and no time passes between
    // the two renders. The move is then the only thing that could shift a vertex.
    system->stop();
    t.engine().render();
    auto before = t.renderer().drawsOf("p_dot.png");
    system->setPosition({0, 0});
    t.engine().render();
    auto after = t.renderer().drawsOf("p_dot.png");
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before[0].vertices[0].pos, after[0].vertices[0].pos);
}

TEST(Particles, ADefinitionWithADurationStopsEmittingByItself) {
    TestEngine t;
    t.renderer().addPicture("p_dot.png", 16, 16);
    t.writeAsset("p_burst.plist",
                 plist("<key>duration</key><real>0.5</real><key>emissionRate</key><real>60</real>"
                       "<key>lifetime</key><real>0.25</real>"));
    eng::Scene* scene = t.startScene();
    auto* system = scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_burst.plist"));
    // Emission ends at 0.5 s and the last particles, living 0.25 s, are gone by about 0.75 s, so
    // one second leaves nothing alive.
    t.runFor(1_s);
    EXPECT_FALSE(system->emitting());
    EXPECT_EQ(system->liveParticles(), 0u);
    // Starting again must also restart the 0.5 s duration. If the spent time were kept, the system
    // would have stopped again before the check at 0.2 s.
    system->start();
    t.runFor(0.2_s);
    EXPECT_TRUE(system->emitting());
    EXPECT_GT(system->liveParticles(), 0u);
}

// The other cases work out the same way: 0.35 s at 60 a second is 21, and 0.5 s at 10 a second is
// 5.
TEST(Particles, ABurstEmitsEveryParticleDueUntilTheEndOfItsDuration) {
    // 0.4 s at 150 a second is 60 particles, the last of them due in the very frame emission ends.
    for (auto [duration, rate, count] :
         {std::tuple{"0.4", "150", 60u}, std::tuple{"0.35", "60", 21u}, std::tuple{"0.5", "10", 5u}}) {
        TestEngine t;
        t.renderer().addPicture("p_dot.png", 16, 16);
        // A lifetime of 5 s outlasts the one-second run, so the live count equals the number ever
        // emitted. The default maximum of 100 is above the largest burst of 60 and doesn't cut it
        // short.
        t.writeAsset("p_burst.plist", plist(std::string("<key>duration</key><real>") + duration +
                                            "</real><key>emissionRate</key><real>" + rate +
                                            "</real><key>lifetime</key><real>5</real>"));
        eng::Scene* scene = t.startScene();
        auto* system = scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_burst.plist"));
        t.runFor(1_s);
        EXPECT_EQ(system->liveParticles(), count) << duration << " s at " << rate;
        EXPECT_FALSE(system->emitting());
    }
}

TEST(Particles, TheSameSeedGivesTheSameParticles) {
    // Builds a fresh engine per call, so the seed is the only difference between runs and no
    // random state carries over from one to the next.
    auto frame = [](std::uint64_t seed) {
        TestEngine t(seed);
        t.renderer().addPicture("p_dot.png", 16, 16);
        t.writeAsset("p.plist",
                     plist("<key>angleVariance</key><real>180</real><key>speedVariance</key><real>50</real>"
                           "<key>startSizeVariance</key><real>10</real>"));
        eng::Scene* scene = t.startScene();
        scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p.plist"))->setPosition({320, 548});
        t.runFor(0.5_s);
        t.engine().render();
        std::vector<eng::Vec2> corners;
        // This takes one corner per draw, not per particle. It depends on the random angle, speed
        // and size, which is enough to tell two seeds apart.
        for (const auto& d : t.renderer().draws()) corners.push_back(d.vertices.at(0).pos);
        return corners;
    };
    auto a = frame(5), b = frame(5), c = frame(6);
    // Two empty lists would compare equal, so without this check a run that drew nothing would
    // pass as repeatable.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// The picture of particles whose definition names none is the engine's to say, from its configuration;
// a definition that names one keeps it.
TEST(Particles, ADefinitionWithoutATextureDrawsTheConfiguredDefaultPicture) {
    TestEngine t([](eng::EngineConfig& c) { c.particleTexture = "p_ring.png"; });
    // The picture used elsewhere as the default is registered too, so drawing it by mistake would
    // show up in the check below instead of as a missing asset.
    t.renderer().addPicture("p_dot.png", 16, 16);
    t.renderer().addPicture("p_ring.png", 16, 16);
    t.renderer().addPicture("p_star.png", 16, 16);
    t.writeAsset("p_plain.plist", plist("<key>emissionRate</key><real>60</real>"));
    t.writeAsset(
        "p_starry.plist",
        plist("<key>emissionRate</key><real>60</real><key>texture</key><string>p_star.png</string>"));
    eng::Scene* scene = t.startScene();
    scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_plain.plist"))
        ->setPosition({200, 548});
    scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_starry.plist"))
        ->setPosition({400, 548});
    t.runFor(0.5_s);
    t.engine().render();
    // Each system emits 60 a second for 0.5 s, which makes 30, and the default lifetime of one
    // second keeps them all alive.
    EXPECT_EQ(quadsOf(t.renderer(), "p_ring.png"), 30u);
    EXPECT_EQ(quadsOf(t.renderer(), "p_star.png"), 30u);
    EXPECT_TRUE(t.renderer().drawsOf("p_dot.png").empty());
    EXPECT_TRUE(t.engine().assets().missing().empty());
}

TEST(Particles, WithoutAConfiguredDefaultADefinitionNamingNoTextureDrawsNothingAndMissesNothing) {
    // Clearing the name differs from naming a picture that doesn't exist: there is nothing to look
    // up, so nothing may be recorded as missing.
    TestEngine t([](eng::EngineConfig& c) { c.particleTexture.clear(); });
    t.renderer().addPicture("p_dot.png", 16, 16);
    t.writeAsset("p_plain.plist", plist("<key>emissionRate</key><real>60</real>"));
    eng::Scene* scene = t.startScene();
    auto* system = scene->addChild(eng::ParticleSystem::fromDefinition(t.engine(), "p_plain.plist"));
    t.runFor(0.5_s);
    EXPECT_EQ(system->liveParticles(), 30u) << "the particles still live; they have no picture";
    t.engine().render();
    EXPECT_TRUE(t.renderer().draws().empty());
    EXPECT_TRUE(t.engine().assets().missing().empty());
}

}  // namespace
