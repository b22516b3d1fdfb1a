#pragma once
// Guarded stores into a dictionary: storing a missing value (an invalid
// QVariant) is a logged no-op that leaves any entry under the key as it was.
// Callers that may hold a missing value store through these instead of
// QVariantMap::insert, which would store the invalid value.
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Returns true when the value was stored.
bool setObjectEx(QVariantMap &dictionary, const QVariant &value, const QString &key);
bool setValueEx(QVariantMap &dictionary, const QVariant &value, const QString &key);

// Test seam: the two lines the guard logs go through this sink (null: the Qt log).
void setGuardedDictionaryLogSink(void (*sink)(const QString &line));
