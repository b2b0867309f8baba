#include "engine/platform/android/JniHostBridge.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "HostStandIns.h"
#include "LocalFrame.h"
#include "TestJvm.h"

namespace {

using eng::JniHostBridge;

// The prefixes end in a slash so that a plain class name completes the JNI path, as in
// com/larkspin/chalkstorm/AppActivity.
constexpr const char* kGamePackage = "com/larkspin/chalkstorm/";
constexpr const char* kFaultyPackage = "com/larkspin/chalkstorm/faulty/";
constexpr const char* kLegacyPackage = "com/larkspin/chalkstorm/legacy/";
constexpr const char* kMissingPackage = "com/larkspin/nowhere/";
constexpr const char* kRateUsLink = "https://play.google.com/store/apps/details?id=com.larkspin.chalkstorm";

// Every test ends with no Java exception pending and nothing reported by checked JNI (local references
// piling up, calls made with an exception pending, exceptions never checked).
class JniHostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(TestJvm::env(), nullptr) << "no Java VM";
        // Drops output left from before, so that TearDown judges this test's warnings alone.
        TestJvm::takeOutput();
        standins::reset();
    }
    void TearDown() override {
        JNIEnv* env = TestJvm::env();
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        // Clears the exception even after a failed check, so that one faulty test does not upset
        // the JNI calls of the next.
        env->ExceptionClear();
        expectVmQuiet();
    }
    static void expectVmQuiet() {
        const std::string output = TestJvm::takeOutput();
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    }
    static bool exceptionPending() { return TestJvm::env()->ExceptionCheck() == JNI_TRUE; }
    static void expectPreloadStillWorks() {
        // Compares with the count before the call, not with a fixed 1, so it works at any point of
        // a test, whatever has run already.
        const int before = standins::count("AppActivity.preloadInterstitialAd");
        JniHostBridge(TestJvm::vm()).callHostMethod("AppActivity", "preloadInterstitialAd");
        EXPECT_EQ(standins::count("AppActivity.preloadInterstitialAd"), before + 1)
            << "the next call was lost";
    }

    // Uses the bridge's default package; tests that need another package build their own bridge
    // beside it.
    JniHostBridge bridge_{TestJvm::vm()};
};

template <typename Case>
std::string caseLabel(const ::testing::TestParamInfo<Case>& info) {
    // Becomes the last part of the test name, so labels must be unique within a suite and hold
    // only letters, digits or underscores.
    return info.param.label;
}

// Names the case in failure messages instead of dumping its bytes.
template <typename Case>
requires requires(const Case& c) {
    c.label;
}
// GoogleTest finds this by argument-dependent lookup because the case structs share its namespace;
// the constraint keeps it away from types without a label.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

// --- calls the game makes --------------------------------------------------------------------------------

struct DeliveredCall {
    const char* label;
    const char* hostClass;
    const char* method;
};

class DeliveredCallTest : public JniHostBridgeTest, public ::testing::WithParamInterface<DeliveredCall> {};

TEST_P(DeliveredCallTest, ReachesItsHostMethodExactlyOnce) {
    // Calls through the base interface, so the test also covers the route taken by code that knows
    // only HostBridge.
    eng::HostBridge& host = bridge_;
    host.callHostMethod(GetParam().hostClass, GetParam().method);
    EXPECT_FALSE(exceptionPending());
    // Both numbers are needed: the count proves that the right method ran, and the total of 1 that
    // nothing else was called along with it.
    EXPECT_EQ(standins::count(std::string(GetParam().hostClass) + "." + GetParam().method), 1);
    EXPECT_EQ(standins::total(), 1) << "another host method ran as well";
}

INSTANTIATE_TEST_SUITE_P(GameMessages, DeliveredCallTest,
                         ::testing::Values(DeliveredCall{"Preload", "AppActivity", "preloadInterstitialAd"},
                                           DeliveredCall{"Interstitial", "AdmobManager",
                                                         "ShowInterstitialAd"},
                                           DeliveredCall{"Banner", "AdmobManager", "ShowBannerAd"}),
                         caseLabel<DeliveredCall>);

// --- calls the host cannot take ----------------------------------------------------------------------------

struct UnreachableCall {
    const char* label;
    const char* packagePath;
    const char* hostClass;
    const char* method;
};

class UnreachableCallTest : public JniHostBridgeTest,
                            public ::testing::WithParamInterface<UnreachableCall> {};

TEST_P(UnreachableCallTest, DoesNothingAndTheNextCallStillWorks) {
    JniHostBridge bridge(TestJvm::vm(), GetParam().packagePath);
    for (int attempt = 0; attempt < 2;
         ++attempt) {  // a class that failed to load fails differently the 2nd time
        bridge.callHostMethod(GetParam().hostClass, GetParam().method);
        // A fatal check, since a second attempt with an exception still pending would break JNI's
        // rules and blur the result.
        ASSERT_FALSE(exceptionPending()) << "attempt " << attempt;
    }
    EXPECT_EQ(standins::total(), 0) << "a host method ran";
    // Uses a new bridge on the default package, so it shows that the failed lookups left the
    // thread's JNI state usable.
    expectPreloadStillWorks();
}

INSTANTIATE_TEST_SUITE_P(
    MissingOrMismatched, UnreachableCallTest,
    ::testing::Values(
        UnreachableCall{"NoHideBannerAd", kGamePackage, "AdmobManager", "HideBannerAd"},
        UnreachableCall{"NoSuchClass", kGamePackage, "BillingManager", "ShowInterstitialAd"},
        UnreachableCall{"NoSuchPackage", kMissingPackage, "AppActivity", "preloadInterstitialAd"},
        UnreachableCall{"NameCaseDiffers", kGamePackage, "AdmobManager", "showbannerad"},
        UnreachableCall{"EmptyMethodName", kGamePackage, "AdmobManager", ""},
        UnreachableCall{"EmptyClassName", kGamePackage, "", "ShowBannerAd"},
        UnreachableCall{"InstanceMethod", kGamePackage, "AdmobManager", "InstanceAd"},
        UnreachableCall{"ReturnsAValue", kGamePackage, "AdmobManager", "CountingAd"},
        UnreachableCall{"TakesAnArgument", kGamePackage, "AdmobManager", "ArgumentAd"},
        UnreachableCall{"OtherSignature", kLegacyPackage, "AppActivity", "preloadInterstitialAd"},
        UnreachableCall{"ClassSetUpFails", kFaultyPackage, "AdmobManager", "ShowInterstitialAd"}),
    caseLabel<UnreachableCall>);

struct ThrowingCall {
    const char* label;
    // One case throws an Exception and the other an Error; in Java these are separate branches of
    // Throwable, and JNI reports both as pending in the same way.
    const char* method;
};

class ThrowingCallTest : public JniHostBridgeTest, public ::testing::WithParamInterface<ThrowingCall> {};

TEST_P(ThrowingCallTest, RunsOnceAndLeavesNoExceptionPending) {
    bridge_.callHostMethod("AdmobManager", GetParam().method);
    EXPECT_FALSE(exceptionPending());
    // Without this count, a bridge that never reached Java would pass the exception check above.
    EXPECT_EQ(standins::count(std::string("AdmobManager.") + GetParam().method), 1);
    expectPreloadStillWorks();
}

INSTANTIATE_TEST_SUITE_P(HostThrows, ThrowingCallTest,
                         ::testing::Values(ThrowingCall{"RuntimeException", "FailingAd"},
                                           ThrowingCall{"Error", "CrashingAd"}),
                         caseLabel<ThrowingCall>);

TEST_F(JniHostBridgeTest, WithoutAVmEveryCallDoesNothing) {
    JniHostBridge detached(nullptr);
    detached.callHostMethod("AppActivity", "preloadInterstitialAd");
    detached.openLink(kRateUsLink);
    EXPECT_EQ(standins::total(), 0);
}

// --- links ----------------------------------------------------------------------------------------------

struct LinkText {
    const char* label;
    // A std::string and not a C string, because one case carries a NUL: "a\0b" is built with its
    // length of 3 and must arrive as three characters.
    std::string url;
    // Holds UTF-16 units, as Java does. The bytes F0 9F 8E A8 are U+1F3A8 and arrive as the pair
    // D83C DFA8. Malformed input gives one U+FFFD per byte: ED A0 80 would decode to the surrogate
    // D800 and becomes three, while F4 90 80 80 would be 0x110000, one past the last code point,
    // and becomes four.
    std::u16string received;
};

class LinkTextTest : public JniHostBridgeTest, public ::testing::WithParamInterface<LinkText> {};

TEST_P(LinkTextTest, ReachesTheActivityAsTheSameText) {
    bridge_.openLink(GetParam().url);
    EXPECT_FALSE(exceptionPending());
    EXPECT_EQ(standins::count("AppActivity.openLink"), 1);
    EXPECT_EQ(standins::total(), 1);
    // Compares whole strings with their lengths, so text cut off at a NUL would be noticed.
    EXPECT_EQ(standins::lastUrl(), GetParam().received);
}

// Bytes that are not UTF-8 cannot reach Java as they are; each one arrives as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinkTextTest,
    ::testing::Values(LinkText{"RateUs", kRateUsLink,
                               u"https://play.google.com/store/apps/details?id=com.larkspin.chalkstorm"},
                      LinkText{"MoreGames", "https://play.google.com/store/apps/developer?id=larkspin",
                               u"https://play.google.com/store/apps/developer?id=larkspin"},
                      LinkText{"Empty", "", u""},
                      LinkText{"Accented", "https://example.com/caf\xC3\xA9",
                               u"https://example.com/caf\u00E9"},
                      LinkText{"OutsideTheBasicPlane", "https://example.com/\xF0\x9F\x8E\xA8",
                               u"https://example.com/\U0001F3A8"},
                      LinkText{"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      LinkText{"StrayByte",
                               "a\xFF"
                               "b",
                               u"a\uFFFD"
                               "b"},
                      LinkText{"CutShort", "a\xE2\x82", u"a\uFFFD\uFFFD"},
                      LinkText{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      LinkText{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      LinkText{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    caseLabel<LinkText>);

struct UnopenableLink {
    const char* label;
    const char* packagePath;
    // The faulty activity is counted once because its method starts before it throws; with the
    // other two packages no openLink is reached, so the total stays 0.
    int opened;  // times the activity's openLink ran
};

class UnopenableLinkTest : public JniHostBridgeTest, public ::testing::WithParamInterface<UnopenableLink> {};

TEST_P(UnopenableLinkTest, LeavesNoExceptionAndTheNextLinkOpens) {
    JniHostBridge bridge(TestJvm::vm(), GetParam().packagePath);
    bridge.openLink(kRateUsLink);
    EXPECT_FALSE(exceptionPending());
    EXPECT_EQ(standins::total(), GetParam().opened);
    // Goes through the fixture's bridge, whose package has a working activity, on the same thread
    // that just saw the failure.
    bridge_.openLink("https://example.com/next");
    EXPECT_EQ(standins::lastUrl(), u"https://example.com/next");
}

INSTANTIATE_TEST_SUITE_P(HostCannotOpen, UnopenableLinkTest,
                         ::testing::Values(UnopenableLink{"OpenLinkThrows", kFaultyPackage, 1},
                                           UnopenableLink{"OpenLinkTakesOtherType", kLegacyPackage, 0},
                                           UnopenableLink{"NoActivity", kMissingPackage, 0}),
                         caseLabel<UnopenableLink>);

// --- references and threads -------------------------------------------------------------------------------

TEST_F(JniHostBridgeTest, TenThousandCallsOfEachKindLeaveNoLocalReference) {
    // Each pass makes six bridge calls, 60000 in all, so even one reference left behind by a
    // single kind of call would pass the frame's limit early on.
    constexpr int kCalls = 10000;
    {
        // Checked JNI reports once more than the frame's 16 references and its slack of 32 are alive.
        LocalFrame frame(TestJvm::env(), 16);
        // Without the frame, the reference limit that this test relies on would not apply.
        ASSERT_TRUE(frame.open());
        JniHostBridge faulty(TestJvm::vm(), kFaultyPackage);
        for (int i = 0; i < kCalls; ++i) {
            // The six calls take different ways out of the bridge: a normal return, a missing
            // method, a missing class, a throwing method, a link that opens and a link whose
            // activity throws.
            bridge_.callHostMethod("AppActivity", "preloadInterstitialAd");
            bridge_.callHostMethod("AdmobManager", "HideBannerAd");
            bridge_.callHostMethod("BillingManager", "ShowInterstitialAd");
            bridge_.callHostMethod("AdmobManager", "FailingAd");
            bridge_.openLink(kRateUsLink);
            faulty.openLink(kRateUsLink);
        }
        // Read before the lookups below make JNI calls of their own, so a warning found here comes
        // from the loop.
        expectVmQuiet();
    }
    EXPECT_EQ(standins::count("AppActivity.preloadInterstitialAd"), kCalls);
    EXPECT_EQ(standins::count("AdmobManager.FailingAd"), kCalls);
    EXPECT_EQ(standins::count("AppActivity.openLink"), kCalls);
    EXPECT_EQ(standins::count("faulty.AppActivity.openLink"), kCalls);
    // Four of the six calls reach a Java method, which makes 40000; the missing method and the
    // missing class must add nothing.
    EXPECT_EQ(standins::total(), 4 * kCalls);
}

// The reference checks above are only worth something if checked JNI speaks up about a real leak.
TEST_F(JniHostBridgeTest, ReferenceCheckNoticesALeak) {
    {
        // 100 references are well past the 48 that this frame tolerates. Taking the output
        // afterwards also removes the expected warning, which would otherwise fail the check in
        // TearDown.
        LocalFrame frame(TestJvm::env(), 16);
        for (int i = 0; i < 100; ++i) TestJvm::env()->NewStringUTF("kept");
    }
    // Some JDK updates (17.0.21 on Debian) no longer warn here; on such a VM the quiet checks above
    // prove less, which the skip says instead of failing a machine that has nothing wrong.
    if (TestJvm::takeOutput().find("WARNING") == std::string::npos)
        GTEST_SKIP() << "this VM's checked JNI stays silent about 100 references in a frame of 16";
}

TEST_F(JniHostBridgeTest, LinkTextIsFreeOnceTheActivityLetsGo) {
    // Stays open during the probe on purpose: a local reference that the bridge forgot would land
    // in this frame, keep the text alive and turn the result false.
    LocalFrame frame(TestJvm::env(), 16);
    bridge_.openLink(kRateUsLink);
    EXPECT_TRUE(standins::lastUrlCollectable()) << "the native side still holds the link text";
}

// Counterpart of the test above: the same probe has to answer false while a reference is known to
// exist, or its true would mean nothing.
TEST_F(JniHostBridgeTest, HeldLinkTextIsNotCollectable) {
    // Owns the reference that the helper leaves behind, keeping it alive during the probe and
    // releasing it when the test ends.
    LocalFrame frame(TestJvm::env(), 16);
    standins::openLinkKeepingTheText(kRateUsLink);
    EXPECT_FALSE(standins::lastUrlCollectable()) << "the collection probe cannot see a held reference";
}

TEST_F(JniHostBridgeTest, MainThreadStaysAttachedWithItsEnv) {
    bridge_.callHostMethod("AppActivity", "preloadInterstitialAd");
    bridge_.openLink(kRateUsLink);
    void* env = nullptr;
    // GetEnv does not attach a thread, it only reports; had the bridge detached this one after a
    // call, the answer would be JNI_EDETACHED.
    ASSERT_EQ(TestJvm::vm()->GetEnv(&env, JNI_VERSION_1_6), JNI_OK);
    EXPECT_EQ(env, TestJvm::env());
}

TEST_F(JniHostBridgeTest, CallFromAThreadUnknownToTheVmArrivesAndLeavesItDetached) {
    // Starts as the opposite of the expected value, so the test fails if the worker never writes
    // it.
    jint statusAfter = JNI_OK;
    std::thread worker([&] {
        bridge_.callHostMethod("AdmobManager", "ShowInterstitialAd");
        bridge_.openLink("https://example.com/worker");
        // The worker asks the VM for its own status, because a JNIEnv is valid only on the thread
        // it belongs to.
        void* env = nullptr;
        statusAfter = TestJvm::vm()->GetEnv(&env, JNI_VERSION_1_6);
    });
    worker.join();
    EXPECT_EQ(statusAfter, JNI_EDETACHED);
    EXPECT_EQ(standins::count("AdmobManager.ShowInterstitialAd"), 1);
    EXPECT_EQ(standins::lastUrl(), u"https://example.com/worker");
}

TEST_F(JniHostBridgeTest, CallFromAnAttachedThreadKeepsItAttached) {
    // Starts as the failing value, so the early return after a failed attach cannot pass
    // unnoticed.
    jint statusAfter = JNI_EDETACHED;
    std::thread worker([&] {
        void* env = nullptr;
        if (TestJvm::vm()->AttachCurrentThread(&env, nullptr) != JNI_OK) return;
        bridge_.callHostMethod("AdmobManager", "ShowBannerAd");
        statusAfter = TestJvm::vm()->GetEnv(&env, JNI_VERSION_1_6);
        // This thread attached itself, so it must detach before it ends; the status is taken
        // first, while the attachment still counts.
        TestJvm::vm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_EQ(statusAfter, JNI_OK);
    EXPECT_EQ(standins::count("AdmobManager.ShowBannerAd"), 1);
}

TEST_F(JniHostBridgeTest, BridgeFromTheEntryEnvReachesTheHost) {
    std::unique_ptr<JniHostBridge> fromEntry = JniHostBridge::fromEnv(TestJvm::env());
    ASSERT_NE(fromEntry, nullptr);
    fromEntry->callHostMethod("AppActivity", "preloadInterstitialAd");
    EXPECT_EQ(standins::count("AppActivity.preloadInterstitialAd"), 1);
    // A null env yields a null pointer and no bridge, so callers have to test the result before
    // using it.
    EXPECT_EQ(JniHostBridge::fromEnv(nullptr), nullptr);
}

}  // namespace
