/*
 * Sorts the arguments into Qt's own options, this program's options and files, in a single pass
 * from left to right. Qt's options are skipped, except that the platform and display values are
 * kept in the Request. The first help, version or faulty option ends the pass, and the Request
 * returned then holds nothing gathered before it. Nothing here prints or exits: results go back as
 * values and text. displayNamed stands apart from the parsing and judges only the three strings it
 * is given.
 */
#include "shell/CommandLine.h"

namespace CommandLine {

namespace {

// The options QApplication reads (and removes from argv) on its own, as
// "-name" or "--name": those followed by a value, and the plain switches.
bool isQtOption(const QString &name, bool *takesValue)
{
    // Names stand here without dashes and are compared whole and case-sensitively, so "styl" or
    // "Style" is not recognised.
    static const QStringList withValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("display"), QStringLiteral("geometry"),
        QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("session"), QStringLiteral("name"),
        QStringLiteral("title"), QStringLiteral("visual"), QStringLiteral("fn"), QStringLiteral("font"),
        QStringLiteral("bg"), QStringLiteral("background"), QStringLiteral("fg"), QStringLiteral("foreground"),
        QStringLiteral("btn"), QStringLiteral("button"), QStringLiteral("im"), QStringLiteral("inputstyle"),
        QStringLiteral("ncols"), QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowscreen")};
    static const QStringList switches = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                         QStringLiteral("sync"), QStringLiteral("nograb"), QStringLiteral("dograb"),
                                         QStringLiteral("cmap"), QStringLiteral("testability")};
    *takesValue = withValue.contains(name);
    // *takesValue has been written by now in either case: it is false for a plain switch and for
    // an unknown name.
    return *takesValue || switches.contains(name);
}

}

Request parse(const QStringList &arguments)
{
    Request request;
    // Turns false at the first "--" and stays so; each option test below depends on it.
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // A lone "-" is kept out by the size test and ends up among the files; "--" is left to the
        // end-of-options branch.
        if (options && a.startsWith(QLatin1Char('-')) && a != QLatin1String("--") && a.size() > 1) {
            // Qt's options, as "-style fusion", "-style=fusion" or "--style fusion".
            const QString body = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
            // For "-style=fusion" the body is "style=fusion" and eq is 5, giving the name "style"
            // and the value "fusion". Without "=", eq is -1 and the whole body is the name.
            const qsizetype eq = body.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? body : body.left(eq);
            bool takesValue = false;
            if (isQtOption(name, &takesValue)) {
                QString value;
                if (takesValue && eq >= 0) {
                    value = body.mid(eq + 1);
                } else if (takesValue) {
                    // The value must be the next argument. With "-style" as the last one, i + 1
                    // equals the size and reading on would pass the end of the list.
                    if (i + 1 >= arguments.size())
                        return Request{Request::Error, {}, QStringLiteral("option %1 needs a value").arg(a), {}, {}};
                    // Advancing i here keeps the value from being read again as a file. The value
                    // is taken whatever it looks like, so "-platform --help" names a platform
                    // "--help" and shows no help.
                    value = arguments.at(++i);
                }
                // A repeated option overwrites the earlier value, so the last one counts.
                if (name == QLatin1String("platform"))
                    request.qtPlatform = value;
                else if (name == QLatin1String("display"))
                    request.qtDisplay = value;
                // Without this, a recognised Qt option would fall through and be reported as
                // unknown.
                continue;
            }
        }
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            return Request{Request::Help, {}, {}, {}, {}};
        } else if (options && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            return Request{Request::Version, {}, {}, {}, {}};
        } else if (options && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return Request{Request::Error, {}, QStringLiteral("unknown option: %1").arg(a), {}, {}};
        } else {
            // Takes plain names, a lone "-", empty arguments and everything after "--", in the
            // order given. Whether a path exists is not checked.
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
                          "  --              take every following argument as a file\n"
                          "\n"
                          "The options of Qt applications are taken as well (-platform NAME,\n"
                          "-display NAME, -style NAME, -reverse...).\n")
        .arg(programName);
}

QString versionText(const QString &version) { return QStringLiteral("Vitrine %1\n").arg(version); }

bool displayNamed(const QString &qpaPlatform, const QString &display, const QString &waylandDisplay)
{
    // Drops the parameters that may follow the plugin name: "xcb:opt" becomes "xcb".
    const QString platform = qpaPlatform.section(QLatin1Char(':'), 0, 0);
    if (!platform.isEmpty() && platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return true;   // offscreen, vnc, eglfs... need no desktop display
    // Reached for xcb, wayland and an unnamed platform. Only the presence of a name counts; no
    // connection is tried.
    return !display.isEmpty() || !waylandDisplay.isEmpty();
}

}
