#pragma once
// Opening a help page: the desktop's browser through xdg-open, and when the
// desktop cannot open it (no xdg-open, or it ends in failure: no browser
// installed), the program's own help window, a text browser over the shipped
// page. A page that is missing, or that the window cannot show, is reported
// in an alert.
#include "shell/HelpPages.h"

class QTextBrowser;
class QWidget;

namespace HelpWindow {

// Opens the page for the window the Help menu belongs to.
void openPage(HelpPages::Page page, QWidget *parentWindow);
// Shows the url in the program's own help window; false when it cannot.
bool showInProgram(const QUrl &url, QWidget *parentWindow);
// The help window's browser while it exists (tests).
QTextBrowser *browser();

}
