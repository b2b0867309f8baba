#pragma once
#include <string>

// Reads and resets the Java stand-ins of the host classes (com.larkspin.chalkstorm.*) straight through JNI,
// on the main thread. A failing lookup is reported as a test failure.
namespace standins {

// How often the stand-in method "Class.method" ran, e.g. "AdmobManager.ShowBannerAd".
int count(const std::string& call);
// Calls of all stand-ins together.
int total();
// The text AppActivity.openLink last received, as Java holds it.
std::u16string lastUrl();
// True when the text of the last opened link is free for garbage collection.
bool lastUrlCollectable();
void reset();
// Calls AppActivity.openLink itself and keeps the text alive in the caller's local frame: what a bridge
// that forgot to release its reference would do.
void openLinkKeepingTheText(const char* url);

}  // namespace standins
