/*
 * Runs the CHALK_SVG_RENDER program as a child process with its standard output and error sent to
 * two files in the scratch directory, waits for it to end, then reads both files back beside its
 * exit code. Each start truncates the same two files, so runs that share a directory must not
 * overlap.
 */
#include "RendererRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

RendererRun RendererRun::start(const std::vector<std::string>& args, const std::string& scratchDir) {
    std::string outPath = scratchDir + "/renderer.out";
    std::string errPath = scratchDir + "/renderer.err";
    RendererRun run;
    pid_t pid = fork();
    if (pid == 0) {
        int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> argv;
        std::string program = CHALK_SVG_RENDER;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. `_exit` skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal is reported as shells do: signal 6 gives 134.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
}
