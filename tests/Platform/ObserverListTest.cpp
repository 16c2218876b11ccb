#include "Platform/ObserverList.h"

#include <gtest/gtest.h>

#include <vector>

using Platform::ObserverList;

// A service listens only while someone observes: the first observer starts it, the last one
// leaving stops it, and nothing in between (or an unknown id) touches it.
TEST(ObserverList, ListensFromTheFirstObserverToTheLast)
{
    ObserverList list;
    std::vector<bool> listening;
    list.onListening = [&](bool on) { listening.push_back(on); };

    const int a = list.add([] {});
    const int b = list.add([] {});
    EXPECT_EQ(listening, std::vector<bool>{true});
    EXPECT_FALSE(list.remove(b + 100));
    EXPECT_TRUE(list.remove(a));
    EXPECT_EQ(listening, std::vector<bool>{true});
    EXPECT_TRUE(list.remove(b));
    EXPECT_FALSE(list.remove(b));
    EXPECT_EQ(listening, (std::vector<bool>{true, false}));
    list.add([] {});
    EXPECT_EQ(listening, (std::vector<bool>{true, false, true}));
}

// An observer that removes another while being told: the removed one is not called.
TEST(ObserverList, AnObserverRemovedDuringNotifyIsNotCalled)
{
    ObserverList list;
    int called = 0;
    int second = 0;
    list.add([&] { list.remove(second); });
    second = list.add([&] { ++called; });
    list.notify();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(list.size(), 1);
}
