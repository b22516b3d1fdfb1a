#pragma once
// The Help menu's pages: the program's own help page shipped with its
// resources, one section each for the guide, the questions and support.
#include <QUrl>

namespace HelpPages {

enum Page { Guide = 0, FAQ = 1, Support = 2 };

// The local page with the section of that page; empty when the page is missing.
QUrl localHelpUrl(Page page);

}
