#pragma once
#include "hosts/CommandLine.h"

// The game in an SDL2 window. Without a display it says so and points to the headless runner.
int runDesktop(const CommandLine& cl);
