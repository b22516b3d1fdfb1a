#pragma once
// The one process-wide notification center: notifications carry a name, an
// object (compared by identity) and a userInfo map with string keys.
// Used on the main thread only. Observers run in registration order; an
// observer may remove itself or any other observer while a post is delivered
// (a removed observer that has not run yet is skipped).
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

struct Notification {
    QString name;
    const void *object = nullptr;   // the sender, compared by identity
    QVariant objectValue;           // a value object, for notifications whose object is a dictionary
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification &)>;
    using ObserverId = quint64;

    static NotificationCenter &defaultCenter();

    // name empty: every notification; object null: from every sender.
    // owner is any pointer that identifies the observer for removeObserver(owner).
    ObserverId addObserver(const void *owner, const QString &name, const void *object, Handler handler);
    void removeObserver(ObserverId id);
    void removeObserver(const void *owner);
    void removeObserver(const void *owner, const QString &name, const void *object = nullptr);
    // Turns an owner's observation on or off, with `registered` as its flag:
    // off removes every observer of the owner once; true only when the caller
    // is to add its observers now (turning on while off).
    bool setObserving(const void *owner, bool &registered, bool observe);

    void postNotification(const Notification &notification);
    void postNotification(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

    int observerCount() const;

private:
    struct Entry {
        ObserverId id;
        const void *owner;
        QString name;
        const void *object;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
    };
    std::vector<Entry> m_entries;
    ObserverId m_next = 1;
};
