/*
 * Starts a Java VM before the tests run and destroys it after them, keeping its handles in globals
 * that the static accessors hand out. The VM prints through captureVmOutput, which formats each
 * message, echoes it to stderr and appends it to gOutput; takeOutput hands that text over and
 * leaves the buffer empty. Before SetUp and after TearDown both accessors return null.
 */
#include "TestJvm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;
std::mutex gOutputMutex;
std::string gOutput;

std::string format(const char* pattern, va_list args) {
    va_list measure;
    // vsnprintf uses up the list it reads, so the measuring pass works on a copy and args stays
    // fresh for the real one.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), pattern, args);
    text.pop_back();
    return text;
}

// The VM sends all of its console output (warnings of checked JNI included) through this hook.
extern "C" jint JNICALL captureVmOutput(FILE* /*stream*/, const char* pattern, va_list args) {
    const std::string text = format(pattern, args);
    std::fputs(text.c_str(), stderr);
    std::lock_guard lock(gOutputMutex);
    gOutput += text;
    return static_cast<jint>(text.size());
}

}  // namespace

void TestJvm::SetUp() {
    std::vector<std::string> texts = {
        "-Djava.class.path=" + classPath_, "-Xcheck:jni",      "-Xmx64m", "-Xss512k", "-XX:+UseSerialGC",
        "-XX:TieredStopAtLevel=1",         "-XX:-UsePerfData",
    };
    std::vector<JavaVMOption> options;
    // Each option points into its text, so texts must stay alive and unchanged until
    // JNI_CreateJavaVM returns.
    for (std::string& text : texts) options.push_back({text.data(), nullptr});
    options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)});

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&gVm, &env, &args), JNI_OK) << "could not start the Java VM";
    gEnv = static_cast<JNIEnv*>(env);
}

void TestJvm::TearDown() {
    if (gVm != nullptr) gVm->DestroyJavaVM();
    gVm = nullptr;
    gEnv = nullptr;
}

JavaVM* TestJvm::vm() {
    return gVm;
}

JNIEnv* TestJvm::env() {
    return gEnv;
}

std::string TestJvm::takeOutput() {
    std::lock_guard lock(gOutputMutex);
    return std::exchange(gOutput, {});
}
