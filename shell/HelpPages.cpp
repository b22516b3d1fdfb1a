/*
 * Builds the file URL of the shipped help page, with a fragment that names the section.
 */
#include "shell/HelpPages.h"
#include "foundation/ZBPathString.h"

#include "platform/Resources.h"

#include <QFileInfo>

namespace HelpPages {

QUrl localHelpUrl(Page page)
{
    const QString path = Resources::filePath(QStringLiteral("help/index.html"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    static const char *const sections[] = {"guide", "faq", "support"};
    QUrl url = ZBPathString::fileURLWithPath(QFileInfo(path).absoluteFilePath());
    // A value outside the enum falls back to Guide, so the array is never read out of bounds.
    url.setFragment(QString::fromLatin1(sections[page < Guide || page > Support ? Guide : page]));
    return url;
}

}
