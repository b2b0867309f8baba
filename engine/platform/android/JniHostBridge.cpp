#include "engine/platform/android/JniHostBridge.h"

#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

// The JNIEnv of the calling thread. A thread the VM does not know yet (a native worker) is attached for
// the duration of one call and detached again, so no thread is left attached when it ends.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
        if (vm_ == nullptr) return;
        void* env = nullptr;
        jint status = vm_->GetEnv(&env, kJniVersion);
        if (status == JNI_EDETACHED) {
#if defined(__ANDROID__)
            JNIEnv** attached = reinterpret_cast<JNIEnv**>(&env);
#else
            void** attached = &env;
#endif
            status = vm_->AttachCurrentThread(attached, nullptr);
            attachedHere_ = status == JNI_OK;
        }
        if (status == JNI_OK) env_ = static_cast<JNIEnv*>(env);
    }
    ~ThreadEnv() {
        if (attachedHere_) vm_->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const {
        return env_;
    }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attachedHere_ = false;
};

// True when the last JNI call threw; the exception is dropped so the next call starts clean.
bool clearedException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

void appendUtf16(std::vector<jchar>& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<jchar>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<jchar>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<jchar>(0xDC00 + (codePoint & 0x3FF)));
}

// Length of the well-formed UTF-8 sequence at the start of text and its code point; 0 when it is not
// one (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t decodeUtf8(std::string_view text, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

// NewStringUTF expects the VM's modified UTF-8 (no raw NUL, no four-byte forms) and Android's checked JNI
// aborts the app on anything else, so the text goes over as UTF-16; a broken byte becomes U+FFFD.
std::vector<jchar> toUtf16(std::string_view text) {
    std::vector<jchar> out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = 0;
        std::size_t length = decodeUtf8(text, codePoint);
        if (length == 0) {
            codePoint = 0xFFFD;
            length = 1;
        }
        appendUtf16(out, codePoint);
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace

JniHostBridge::JniHostBridge(JavaVM* vm, std::string packagePath)
    : vm_(vm), packagePath_(std::move(packagePath)) {}

std::unique_ptr<JniHostBridge> JniHostBridge::fromEnv(JNIEnv* env, std::string packagePath) {
    JavaVM* vm = nullptr;
    if (env == nullptr || env->GetJavaVM(&vm) != JNI_OK || vm == nullptr) return nullptr;
    return std::make_unique<JniHostBridge>(vm, std::move(packagePath));
}

template <typename Call>
void JniHostBridge::withStaticMethod(const std::string& hostClass, const char* method, const char* signature,
                                     Call call) {
    ThreadEnv threadEnv(vm_);
    JNIEnv* env = threadEnv.get();
    if (env == nullptr) return;
    jclass cls = env->FindClass((packagePath_ + hostClass).c_str());
    if (clearedException(env) || cls == nullptr) return;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!clearedException(env) && id != nullptr) call(env, cls, id);
    clearedException(env);
    env->DeleteLocalRef(cls);
}

void JniHostBridge::callHostMethod(const std::string& hostClass, const std::string& method) {
    withStaticMethod(hostClass, method.c_str(), "()V",
                     [](JNIEnv* env, jclass cls, jmethodID id) { env->CallStaticVoidMethod(cls, id); });
}

void JniHostBridge::openLink(const std::string& url) {
    const std::vector<jchar> text = toUtf16(url);
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return;
    withStaticMethod("AppActivity", "openLink", "(Ljava/lang/String;)V",
                     [&text](JNIEnv* env, jclass cls, jmethodID id) {
                         jstring jurl = env->NewString(text.data(), static_cast<jsize>(text.size()));
                         if (jurl == nullptr) return;  // out of memory: the caller clears the pending error
                         env->CallStaticVoidMethod(cls, id, jurl);
                         clearedException(env);
                         env->DeleteLocalRef(jurl);
                     });
}

}  // namespace eng
