#pragma once
// The user-defaults domain: one JSON file, by default
// $XDG_CONFIG_HOME/vitrine/vitrine.json, read once and written atomically
// (temporary file, flush, rename). A malformed file is moved aside to
// "vitrine.json.bad" and the domain starts empty. Integer and double getters
// read 0 for a missing or non-numeric value. Thread-safe.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <mutex>

class UserDefaults {
public:
    // A settings file above this size is treated as a malformed one.
    static constexpr qint64 kMaxFileBytes = qint64(4) << 20;

    // The application's domain (created on first use).
    static UserDefaults &standardUserDefaults();
    // Tests point the standard domain at another file before first use, or reset it.
    static void setStandardFilePath(const QString &path);
    static QString defaultFilePath();

    explicit UserDefaults(const QString &filePath);

    QVariant objectForKey(const QString &key) const;
    void setObject(const QVariant &value, const QString &key);   // an invalid QVariant removes the key
    void removeObjectForKey(const QString &key);

    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;

    void setInteger(qint64 value, const QString &key);
    void setDouble(double value, const QString &key);
    void setBool(bool value, const QString &key);

    // Writes the domain. False when it could not be written; the previous file stays intact.
    bool synchronize();

    QString filePath() const { return m_path; }
    QVariantMap dictionaryRepresentation() const;

    // True when a value changed since the domain was read or last written.
    // The standard domain writes itself when the application quits if it is dirty.
    bool isDirty() const;

private:
    void load();
    void markDirty();
    bool m_dirty = false;
    quint64 m_generation = 0;   // counts changes, so a write only clears what it wrote
    QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
};
