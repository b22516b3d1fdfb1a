#pragma once
// The one background queue of the commands that hand files to the desktop
// (print renders, share copies, desktop-picture copies). Unlike the shared
// queue it is not cancelled by navigation; the quit waits for it, so that no
// copy is half written when the temporary folders are emptied.
#include "platform/OperationQueue.h"

#include <QString>

namespace OutputJobs {
OperationQueue &queue();
void waitUntilAllOperationsAreFinished();
// Copies the bytes of source into target, a file of ours (claimed before);
// on failure target is removed and the answer is false.
bool copyFileInto(const QString &source, const QString &target);
}
