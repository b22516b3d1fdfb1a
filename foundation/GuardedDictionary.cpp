/*
 * Stores values in a dictionary through one shared guard, which refuses invalid ones and logs the
 * refusal to a process-wide sink or the Qt log.
 */
#include "GuardedDictionary.h"

#include <QDebug>

namespace {
void (*g_sink)(const QString &) = nullptr;

void logLine(const QString &line)
{
    if (g_sink)
        g_sink(line);
    else
        qWarning().noquote() << line;   // the key is data, never a format
}

bool guardedStore(QVariantMap &dictionary, const QVariant &value, const QString &key, const char *operation)
{
    // Only an invalid QVariant is refused. The log gets two lines, the key and then the
    // operation's name.
    if (!value.isValid()) {
        logLine(key);
        logLine(QString::fromLatin1(operation));
        return false;
    }
    dictionary.insert(key, value);
    return true;
}
}

bool setObjectEx(QVariantMap &dictionary, const QVariant &value, const QString &key)
{
    return guardedStore(dictionary, value, key, "setObjectEx:forKey:");
}

bool setValueEx(QVariantMap &dictionary, const QVariant &value, const QString &key)
{
    return guardedStore(dictionary, value, key, "setValueEx:forKey:");
}

void setGuardedDictionaryLogSink(void (*sink)(const QString &line))
{
    g_sink = sink;
}
