/*
 * Holds the one installed host; the pointer is not owned.
 */
#include "viewer/navigate/NavHost.h"

namespace {
NavHost *g_host = nullptr;
}

NavHost *NavHost::installed() { return g_host; }

void NavHost::install(NavHost *host) { g_host = host; }
