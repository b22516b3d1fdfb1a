/*
 * Keeps the observers in one vector in registration order and runs matching handlers
 * synchronously, inside the posting call. Handler and alive flag sit behind shared pointers, so a
 * post works on its own list of them while handlers change the vector. Removal clears the flag as
 * well as erasing the entry, since a post already under way sees only the flag.
 */
#include "NotificationCenter.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const void *owner, const QString &name,
                                                               const void *object, Handler handler)
{
    const ObserverId id = m_next++;
    m_entries.push_back(Entry{id, owner, name, object, std::make_shared<Handler>(std::move(handler)),
                              std::make_shared<bool>(true)});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    // The flag is cleared inside the predicate because the entries left behind the new end may be
    // moved from, with a null alive pointer.
    auto it = std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        if (e.id != id)
            return false;
        *e.alive = false;
        return true;
    });
    m_entries.erase(it, m_entries.end());
}

void NotificationCenter::removeObserver(const void *owner)
{
    auto it = std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        if (e.owner != owner)
            return false;
        *e.alive = false;
        return true;
    });
    m_entries.erase(it, m_entries.end());
}

void NotificationCenter::removeObserver(const void *owner, const QString &name, const void *object)
{
    auto it = std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        if (e.owner != owner)
            return false;
        if (!name.isEmpty() && e.name != name)
            return false;
        // A null object matches entries of any sender, but a given one must be equal: an entry
        // registered with a null object stays.
        if (object && e.object != object)
            return false;
        *e.alive = false;
        return true;
    });
    m_entries.erase(it, m_entries.end());
}

void NotificationCenter::postNotification(const Notification &notification)
{
    // Deliver to a snapshot: handlers may add or remove observers while we run.
    // A removed observer's alive flag is cleared, so it is skipped if not reached yet;
    // observers added during delivery are not part of this post.
    struct Target {
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
    };
    std::vector<Target> targets;
    targets.reserve(m_entries.size());
    for (const Entry &e : m_entries) {
        if (!e.name.isEmpty() && e.name != notification.name)
            continue;
        if (e.object && e.object != notification.object)
            continue;
        targets.push_back(Target{e.handler, e.alive});
    }
    const Notification copy = notification;   // the caller's notification may die in a handler
    for (const Target &t : targets) {
        // The flag is read just before each call, so if the first handler removes the third, the
        // third is skipped. The target's share keeps a handler that removes itself intact until it
        // returns.
        if (*t.alive && *t.handler)
            (*t.handler)(copy);
    }
}

void NotificationCenter::postNotification(const QString &name, const void *object, const QVariantMap &userInfo)
{
    Notification n;
    n.name = name;
    n.object = object;
    n.userInfo = userInfo;
    postNotification(n);
}

int NotificationCenter::observerCount() const
{
    return int(m_entries.size());
}

bool NotificationCenter::setObserving(const void *owner, bool &registered, bool observe)
{
    if (!observe) {
        // While the flag is off, observers the owner added by other means are left alone.
        if (registered)
            removeObserver(owner);
        registered = false;
        return false;
    }
    if (registered)
        return false;
    registered = true;
    return true;
}
