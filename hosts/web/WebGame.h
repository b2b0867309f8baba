#pragma once
#include "hosts/CommandLine.h"

// The game in a browser page: an SDL window on the page's canvas, driven by the browser's frame
// callback. Progress lives in the page's IndexedDB-backed folder, which the page mounts before start.
int runWeb(const CommandLine& cl);
