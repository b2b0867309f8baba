#pragma once
#include <jni.h>

// A frame of local references: whatever was created inside it and not deleted is freed when it closes.
// Checked JNI warns once more references are alive in it than it was opened for.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), open_(env->PushLocalFrame(capacity) == JNI_OK) {}
    ~LocalFrame() {
        if (open_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool open() const { return open_; }

private:
    JNIEnv* env_;
    bool open_;
};
