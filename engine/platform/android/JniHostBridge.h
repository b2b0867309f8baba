#pragma once
#include <jni.h>

#include <memory>
#include <string>

#include "engine/services/HostBridge.h"

namespace eng {

// Reaches the Java side of the Android app: static methods of the host classes in the app's package.
// Every failure on the Java side (class or method missing, an exception thrown by the host) is swallowed
// here, so an ad that cannot be shown never disturbs the game and no Java exception stays pending.
class JniHostBridge : public HostBridge {
public:
    static constexpr const char* kDefaultPackagePath = "com/larkspin/chalkstorm/";

    // packagePath is the JNI form of the package, with slashes and a trailing slash.
    explicit JniHostBridge(JavaVM* vm, std::string packagePath = kDefaultPackagePath);

    // For the native entry: builds the bridge from the JNIEnv the host passed in; null when the env cannot
    // name its VM.
    static std::unique_ptr<JniHostBridge> fromEnv(JNIEnv* env, std::string packagePath = kDefaultPackagePath);

    void callHostMethod(const std::string& hostClass, const std::string& method) override;
    // Calls AppActivity.openLink(String).
    void openLink(const std::string& url) override;

private:
    // Runs call(env, cls, methodId) when hostClass has a static method of that name and signature, with
    // the env of the calling thread; clears whatever the lookup or the call threw.
    template <typename Call>
    void withStaticMethod(const std::string& hostClass, const char* method, const char* signature, Call call);

    JavaVM* vm_;
    std::string packagePath_;
};

}  // namespace eng
