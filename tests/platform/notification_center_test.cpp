/*
 * Drives the process-wide notification center through registration, filtered posting and removal.
 * Posts deliver before they return, so the tests read their logs and counters right afterwards.
 * The center is shared by the whole process, so each test takes its own observers out again before
 * its locals go away.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

TEST(NotificationCenter, FiltersByNameAndSenderInRegistrationOrder)
{
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    int a = 0, b = 0;
    int owner = 0, sender = 0, other = 0;
    std::vector<QString> log;
    nc.addObserver(&owner, "x", nullptr, [&](const Notification &n) { log.push_back("any:" + n.userInfo.value("k").toString()); });
    nc.addObserver(&owner, "x", &sender, [&](const Notification &) { log.push_back("sender"); });
    nc.addObserver(&owner, QString(), nullptr, [&](const Notification &n) { log.push_back("all:" + n.name); });
    nc.postNotification("x", &other, {{"k", "v"}});
    nc.postNotification("x", &sender);
    nc.postNotification("y");
    // The first post has another sender, so the second observer stays silent; the second post has
    // no userInfo, so "any:" ends bare; "y" reaches just the observer with the empty name.
    EXPECT_EQ(log, (std::vector<QString>{"any:v", "all:x", "any:", "sender", "all:x", "all:y"}));
    (void)a; (void)b;
    // One call drops all three registrations made under this owner.
    nc.removeObserver(&owner);
    log.clear();
    nc.postNotification("x");
    EXPECT_TRUE(log.empty());
}

TEST(NotificationCenter, ObserverMayRemoveItselfAndOthersDuringDelivery)
{
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    const int before = nc.observerCount();
    int first = 0, second = 0, third = 0;
    NotificationCenter::ObserverId idSecond = 0, idFirst = 0;
    // idFirst is captured by reference because its value arrives after the callback has been
    // built.
    idFirst = nc.addObserver(&first, "n", nullptr, [&](const Notification &) {
        ++first;
        nc.removeObserver(idFirst);
        nc.removeObserver(idSecond);
        nc.addObserver(&third, "n", nullptr, [&](const Notification &) { ++third; });
    });
    idSecond = nc.addObserver(&second, "n", nullptr, [&](const Notification &) { ++second; });
    nc.postNotification("n");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "removed before it was reached";
    EXPECT_EQ(third, 0) << "added during the post";
    nc.postNotification("n");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 1);
    nc.removeObserver(&third, "n");
    EXPECT_EQ(nc.observerCount(), before);
}
