#pragma once
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

// The one Java VM of the test process (a process can create only one). It runs with checked JNI and
// everything it prints is captured, so a test can fail on a JNI misuse the VM only warns about.
class TestJvm : public ::testing::Environment {
public:
    explicit TestJvm(std::string classPath) : classPath_(std::move(classPath)) {}
    void SetUp() override;
    void TearDown() override;

    static JavaVM* vm();
    // The env of the main thread, which created the VM and runs the tests.
    static JNIEnv* env();
    // What the VM printed since the last call.
    static std::string takeOutput();

private:
    std::string classPath_;
};
