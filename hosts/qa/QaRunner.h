#pragma once
#include "hosts/CommandLine.h"

// chalkstorm --headless: runs the script against the real game and writes the trace.
int runHeadless(const CommandLine& cl);
