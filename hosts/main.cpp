// chalkstorm: the desktop game in an SDL2 window, or with --headless the QA runner.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/CommandLine.h"
#include "hosts/desktop/DesktopGame.h"
#include "hosts/qa/QaRunner.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures and pages come and go with the screens, megabytes at a time. By default glibc starts
    // keeping such blocks in its heap once the first has been freed, where they scatter and hold on to
    // memory; with a fixed threshold every one is mapped on its own and handed back when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(args, cl, error)) {
        std::fprintf(stderr, "chalkstorm: %s\n(see chalkstorm --help)\n", error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (cl.assets.empty()) cl.assets = defaultAssetFolder(argv[0]);
    // Without its pictures the game would run and show nothing; a wrong path is a mistake worth saying.
    std::error_code ec;
    if (!std::filesystem::is_directory(cl.assets, ec)) {
        std::fprintf(stderr, "chalkstorm: the asset folder %s %s\n", cl.assets.c_str(),
                     std::filesystem::exists(cl.assets, ec) ? "is not a folder" : "does not exist");
        return 2;
    }
    return cl.headless ? runHeadless(cl) : runDesktop(cl);
}
