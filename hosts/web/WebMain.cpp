// chalkstorm in a browser page: the game on the page's canvas, or with --headless the QA runner, whose
// trace goes to the console and the page. The page passes the options from its URL.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/CommandLine.h"
#include "hosts/qa/QaRunner.h"
#include "hosts/web/WebGame.h"

// From page-runtime.js: pulls in the runtime helpers SDL's audio needs.
extern "C" void chalk_keep_runtime_helpers();

int main(int argc, char** argv) {
    chalk_keep_runtime_helpers();
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(args, cl, error)) {
        std::fprintf(stderr, "chalkstorm: %s\n", error.c_str());
        EM_ASM({
            if (Module.chalkQaFinished) Module.chalkQaFinished(2);
        });
        return 2;
    }
    // The page preloads the built assets into this folder.
    if (cl.assets.empty()) cl.assets = "/assets";
    if (!cl.headless) return runWeb(cl);
    int code = runHeadless(cl);
    std::fflush(stdout);
    EM_ASM(
        {
            if (Module.chalkQaFinished) Module.chalkQaFinished($0);
        },
        code);
    return code;
}
