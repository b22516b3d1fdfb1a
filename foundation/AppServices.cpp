/*
 * Keeps one process-wide pointer that is not owned; a lookup through mainConfig() passes null on
 * when nothing is installed.
 */
#include "foundation/AppServices.h"

namespace {
AppServices *g_services = nullptr;
}

AppServices *AppServices::shared() { return g_services; }

void AppServices::install(AppServices *services) { g_services = services; }

void AppServices::uninstall(AppServices *services)
{
    // A late uninstall by replaced services leaves their successor in place.
    if (g_services == services)
        g_services = nullptr;
}

MainConfig *mainConfig()
{
    AppServices *services = AppServices::shared();
    return services ? services->mainConfig() : nullptr;
}
