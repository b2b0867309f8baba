#include "HostStandIns.h"

#include <gtest/gtest.h>
#include <jni.h>

#include "LocalFrame.h"
#include "TestJvm.h"

namespace standins {

namespace {

constexpr const char* kHostLog = "com/larkspin/chalkstorm/HostLog";
constexpr const char* kAppActivity = "com/larkspin/chalkstorm/AppActivity";

// Looks up a static method of a stand-in; the class reference lives in the caller's local frame.
jmethodID findStatic(JNIEnv* env, const char* cls, const char* method, const char* signature, jclass& found) {
    // FindClass wants the slash form of the name and throws when the class is missing; that
    // exception has to be cleared before the next ordinary JNI call.
    found = env->FindClass(cls);
    if (env->ExceptionCheck() || found == nullptr) {
        env->ExceptionClear();
        ADD_FAILURE() << "missing test class " << cls;
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(found, method, signature);
    if (env->ExceptionCheck() || id == nullptr) {
        env->ExceptionClear();
        ADD_FAILURE() << "missing test method " << cls << "." << method << signature;
        return nullptr;
    }
    return id;
}

// Belongs straight after a Java call, because only a few JNI functions may run while an exception
// is pending.
bool threw(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    ADD_FAILURE() << what << " threw";
    return true;
}

}  // namespace

int count(const std::string& call) {
    JNIEnv* env = TestJvm::env();
    LocalFrame frame(env, 4);
    jclass cls = nullptr;
    jmethodID id = findStatic(env, kHostLog, "count", "(Ljava/lang/String;)I", cls);
    // No real count is -1, so a test that expects 0 cannot pass because of a failed lookup.
    if (id == nullptr) return -1;
    jstring name = env->NewStringUTF(call.c_str());
    const jint result = env->CallStaticIntMethod(cls, id, name);
    return threw(env, "HostLog.count") ? -1 : result;
}

int total() {
    JNIEnv* env = TestJvm::env();
    LocalFrame frame(env, 4);
    jclass cls = nullptr;
    jmethodID id = findStatic(env, kHostLog, "total", "()I", cls);
    if (id == nullptr) return -1;
    const jint result = env->CallStaticIntMethod(cls, id);
    return threw(env, "HostLog.total") ? -1 : result;
}

std::u16string lastUrl() {
    JNIEnv* env = TestJvm::env();
    LocalFrame frame(env, 4);
    jclass cls = nullptr;
    jmethodID id = findStatic(env, kAppActivity, "lastUrl", "()Ljava/lang/String;", cls);
    if (id == nullptr) return u"<lookup failed>";
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
    if (threw(env, "AppActivity.lastUrl")) return u"<threw>";
    if (text == nullptr) return u"<null>";
    // The length is in UTF-16 units: a character beyond U+FFFF takes two, and an embedded NUL is
    // kept.
    std::u16string result(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    static_assert(sizeof(jchar) == sizeof(char16_t));
    env->GetStringRegion(text, 0, static_cast<jsize>(result.size()), reinterpret_cast<jchar*>(result.data()));
    return result;
}

bool lastUrlCollectable() {
    JNIEnv* env = TestJvm::env();
    LocalFrame frame(env, 4);
    jclass cls = nullptr;
    jmethodID id = findStatic(env, kAppActivity, "lastUrlCollectable", "()Z", cls);
    if (id == nullptr) return false;
    const jboolean result = env->CallStaticBooleanMethod(cls, id);
    return !threw(env, "AppActivity.lastUrlCollectable") && result == JNI_TRUE;
}

void reset() {
    JNIEnv* env = TestJvm::env();
    LocalFrame frame(env, 4);
    for (const char* cls : {kHostLog, kAppActivity}) {
        jclass found = nullptr;
        jmethodID id = findStatic(env, cls, "reset", "()V", found);
        // The failure is already recorded, so the other class still gets its reset.
        if (id == nullptr) continue;
        env->CallStaticVoidMethod(found, id);
        threw(env, "reset");
    }
}

void openLinkKeepingTheText(const char* url) {
    JNIEnv* env = TestJvm::env();
    // Created before the frame opens, so the reference belongs to the caller's frame and outlives
    // this function; made after it, the text would be released on return.
    jstring text = env->NewStringUTF(url);
    if (threw(env, "NewStringUTF")) return;
    LocalFrame frame(env, 4);
    jclass cls = nullptr;
    jmethodID id = findStatic(env, kAppActivity, "openLink", "(Ljava/lang/String;)V", cls);
    if (id == nullptr) return;
    env->CallStaticVoidMethod(cls, id, text);
    threw(env, "AppActivity.openLink");
}

}  // namespace standins
