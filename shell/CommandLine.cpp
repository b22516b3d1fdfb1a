#include "shell/CommandLine.h"

namespace CommandLine {

Request parse(const QStringList &arguments)
{
    Request request;
    bool options = true;
    for (const QString &a : arguments) {
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            return Request{Request::Help, {}, {}};
        } else if (options && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            return Request{Request::Version, {}, {}};
        } else if (options && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return Request{Request::Error, {}, QStringLiteral("unknown option: %1").arg(a)};
        } else {
            request.files.append(a);
        }
    }
    return request;
}

QString helpText(const QString &programName)
{
    return QStringLiteral("Usage: %1 [OPTION]... [FILE_OR_FOLDER]...\n"
                          "Shows the images of the given files or folders; without any, the start screen.\n"
                          "\n"
                          "  -h, --help      show this help and exit\n"
                          "  -v, --version   show the version and exit\n"
                          "  --              take every following argument as a file\n")
        .arg(programName);
}

QString versionText(const QString &version) { return QStringLiteral("Vitrine %1\n").arg(version); }

bool displayNamed(const QString &qpaPlatform, const QString &display, const QString &waylandDisplay)
{
    const QString platform = qpaPlatform.section(QLatin1Char(':'), 0, 0);
    if (!platform.isEmpty() && platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return true;   // offscreen, vnc, eglfs... need no desktop display
    return !display.isEmpty() || !waylandDisplay.isEmpty();
}

}
