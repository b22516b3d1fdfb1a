#pragma once
// Runs the current test again in a child process inside a desktop session of
// its own: a private session bus (dbus-run-session), whose services (the
// trash of gvfs, a fake file manager) see the same folders as the test, and
// private HOME and XDG folders set before anything reads them. The data
// folders hold the system's MIME database and D-Bus services only, no
// application entries.
//
//   switch (PrivateSession::enter()) {
//   case PrivateSession::Unavailable: GTEST_SKIP() << "dbus-run-session is missing";
//   case PrivateSession::Parent: return;   // the child's result is checked
//   case PrivateSession::Child: break;      // the test goes on here
//   }
#include <QString>

namespace PrivateSession {

enum Where { Child, Parent, Unavailable };

Where enter();
// In the child: the private folder named by XDG_DATA_DIRS (add applications/ there).
QString systemDataDir();

}
