/*
 * Checks the connection rules of Signal and Subscription by letting slots append to a vector or
 * bump a counter, then comparing that record with the exact calls expected. The cases run from
 * scope and move ownership to slots that disconnect, destroy the signal or throw while it emits.
 * The last one uses the EngineTest fixture because it needs a component to own the subscription.
 */
#include "engine/core/signal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "testing/engine/engine_testing.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

TEST(Signal, SubscriptionsEndWithTheirScope) {
  Signal<int, const std::string&> changed;
  std::vector<std::string> got;
  Subscription outer = changed.Connect([&](int n, const std::string& s) { got.push_back("a" + std::to_string(n) + s); });
  {
    Subscription inner = changed.Connect([&](int n, const std::string&) { got.push_back("b" + std::to_string(n)); });
    changed.Emit(1, "x");
    EXPECT_EQ(changed.ConnectionCount(), 2);
  }
  changed(2, "y");
  EXPECT_THAT(got, ElementsAre("a1x", "b1", "a2y"));
  EXPECT_TRUE(outer.connected());
  outer.Disconnect();
  EXPECT_FALSE(outer.connected());
  changed.Emit(3, "z");
  EXPECT_EQ(got.size(), 3u);
}

TEST(Signal, MovedSubscriptionKeepsTheConnection) {
  Signal<> s;
  int calls = 0;
  Subscription a = s.Connect([&] { ++calls; });
  Subscription b = std::move(a);
  EXPECT_FALSE(a.connected());
  s.Emit();
  Subscription c;
  c = std::move(b);
  s.Emit();
  EXPECT_EQ(calls, 2);
  c = Subscription();
  s.Emit();
  EXPECT_EQ(calls, 2);
}

TEST(Signal, SlotsMayDisconnectConnectOrDestroyDuringEmission) {
  auto signal = std::make_unique<Signal<>>();
  std::vector<std::string> got;
  Subscription first, second, third, added;
  // Emit fixed its slot count at 3 on entry, so the fourth entry waits for the next emission.
  // Disconnecting meanwhile only clears live flags; entries are erased once no emission is active.
  first = signal->Connect([&] {
    got.push_back("first");
    first.Disconnect();   // itself
    third.Disconnect();   // a later one
    added = signal->Connect([&] { got.push_back("added"); });  // from the next emission on
  });
  second = signal->Connect([&] { got.push_back("second"); });
  third = signal->Connect([&] { got.push_back("third"); });
  signal->Emit();
  signal->Emit();
  EXPECT_THAT(got, ElementsAre("first", "second", "second", "added"));

  got.clear();
  // Emit holds its own reference to the core, so its loop survives reset(). The core goes when
  // Emit returns, and the subscriptions' weak pointers expire.
  Subscription killer = signal->Connect([&] {
    got.push_back("killer");
    signal.reset();
  });
  signal->Emit();
  EXPECT_THAT(got, ElementsAre("second", "added", "killer"));
  EXPECT_FALSE(second.connected());  // the signal is gone; disconnecting is harmless
  second.Disconnect();
}

TEST(Signal, ThrowingSlotPropagatesAndLeavesTheSignalUsable) {
  Signal<> s;
  int calls = 0;
  // The throw ends the first emission before good is reached, so its single call comes from the
  // second Emit.
  Subscription bad = s.Connect([&] {
    bad.Disconnect();
    throw std::runtime_error("slot");
  });
  Subscription good = s.Connect([&] { ++calls; });
  EXPECT_THROW(s.Emit(), std::runtime_error);
  s.Emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.ConnectionCount(), 1);
}

using OwnedSubscriptions = EngineTest;

TEST_F(OwnedSubscriptions, EndWhenTheComponentIsDestroyed) {
  struct Listener : Component {
    int heard = 0;
  };
  Signal<> themeChanged;
  auto* listener = GameObject::Create("Listener")->AddComponent<Listener>();
  listener->OwnSubscription(themeChanged.Connect([listener] { ++listener->heard; }));
  themeChanged.Emit();
  // The subscription ends within Destroy, while the component's memory waits for the scene to free
  // it, so heard can still be read below.
  Destroy(listener->gameObject());
  EXPECT_EQ(themeChanged.ConnectionCount(), 0);
  themeChanged.Emit();
  EXPECT_EQ(listener->heard, 1);
}

}  // namespace
}  // namespace eng::test
