#include "hosts/qa/QaRunner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "engine/services/Trace.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"

int runHeadless(const CommandLine& cl) {
    std::string scriptName = cl.script == "-" ? std::string("<stdin>") : cl.script;
    std::ifstream file;
    if (cl.script != "-") {
        file.open(cl.script);
        if (!file) {
            std::fprintf(stderr, "%s: cannot open the script\n", cl.script.c_str());
            return 2;
        }
    }
    std::string error;
    auto script = qa::parseScript(cl.script == "-" ? std::cin : file, scriptName, error);
    if (!script) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    std::ofstream traceFile;
    std::ostream* traceOut = nullptr;
    if (cl.trace == "-") {
        traceOut = &std::cout;
    } else if (!cl.trace.empty()) {
        traceFile.open(cl.trace);
        if (!traceFile) {
            std::fprintf(stderr, "%s: cannot write the trace\n", cl.trace.c_str());
            return 2;
        }
        traceOut = &traceFile;
    }

    qa::Options o;
    o.assets = cl.assets;
    o.settings = cl.settings.empty() ? std::filesystem::path("qa-settings") : cl.settings;
    o.sets = cl.sets;
    o.seed = cl.seed;
    o.date = cl.date;
    o.start = cl.start;
    o.shots = cl.shots;
    if (traceOut)
        o.traceSink = [traceOut](const std::string& line) { *traceOut << line << '\n' << std::flush; };

    int code;
    {
        qa::Session session(o);
        code = qa::runScript(session, *script, scriptName, error);
        if (code == 2 && !error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        if (!session.exitCode()) session.engine().trace().event("exit", std::to_string(code));
    }
    return code;
}
