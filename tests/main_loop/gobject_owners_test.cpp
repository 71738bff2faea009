// The GObject owners of the GTK side: references, handlers owned by a connection or owning their
// data, data owned by an object. Over GIO alone (a GSimpleAction's "activate" as the signal);
// a GLib warning or critical, such as disconnecting a handler twice, ends the test run.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework::gtk {
namespace {

class GObjectOwners : public ::testing::Test {
 protected:
  void SetUp() override { g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)); }
};

GObjectPtr<GSimpleAction> new_action() { return adopt(g_simple_action_new("act", nullptr)); }

void activate(GSimpleAction* action) { g_action_activate(G_ACTION(action), nullptr); }

void count_call(GSimpleAction*, GVariant*, gpointer data) { ++*static_cast<int*>(data); }

gulong connect_counter(GSimpleAction* action, int* calls) {
  return g_signal_connect(action, "activate", G_CALLBACK(count_call), calls);
}

// Set when the object is finalized.
void watch_finalize(gpointer object, bool* gone) {
  g_object_weak_ref(static_cast<GObject*>(object), +[](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; },
                    gone);
}

TEST_F(GObjectOwners, ReferencesAreDroppedOnceAndFloatingOnesSunk) {
  bool gone = false;
  {
    // A GtkWidget-like floating reference: adopting sinks it, and the owner's is the only one.
    auto owned = adopt(static_cast<GInitiallyUnowned*>(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr)));
    watch_finalize(owned.get(), &gone);
    EXPECT_FALSE(g_object_is_floating(owned.get()));
    GObjectPtr<GInitiallyUnowned> copy = owned;
    GObjectPtr<GInitiallyUnowned> borrowed = ref(owned.get());
    owned = {};
    copy = {};
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);
}

// What happens to a connection's handler, case by case.
struct ConnectionCase {
  const char* name;
  void (*run)(GSimpleAction* action, int* calls);
  int expected_calls;
};

TEST_F(GObjectOwners, ConnectionOwnsItsHandler) {
  const ConnectionCase cases[] = {
      {"connected while it lives",
       [](GSimpleAction* action, int* calls) {
         SignalConnection connection(action, connect_counter(action, calls));
         activate(action);
       },
       1},
      {"disconnected when it goes",
       [](GSimpleAction* action, int* calls) {
         { SignalConnection connection(action, connect_counter(action, calls)); }
         activate(action);
       },
       0},
      {"disconnect() then its end: one disconnection",
       [](GSimpleAction* action, int* calls) {
         SignalConnection connection(action, connect_counter(action, calls));
         connection.disconnect();
         EXPECT_FALSE(connection);
         activate(action);
       },
       0},
      {"moved: the new owner holds it, the old one lets go of nothing",
       [](GSimpleAction* action, int* calls) {
         SignalConnection moved;
         {
           SignalConnection first(action, connect_counter(action, calls));
           moved = std::move(first);
         }
         activate(action);
         EXPECT_TRUE(moved);
       },
       1},
      {"assigned over: the handler it held goes",
       [](GSimpleAction* action, int* calls) {
         SignalConnection connection(action, connect_counter(action, calls));
         connection = SignalConnection(action, connect_counter(action, calls));
         activate(action);
       },
       1},
      {"the handler already gone by other means",
       [](GSimpleAction* action, int* calls) {
         gulong id = connect_counter(action, calls);
         SignalConnection connection(action, id);
         g_signal_handler_disconnect(action, id);
         activate(action);
       },
       0},
  };
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto action = new_action();
    int calls = 0;
    c.run(action.get(), &calls);
    EXPECT_EQ(calls, c.expected_calls);
  }
}

TEST_F(GObjectOwners, ConnectionOutlivesItsSender) {
  int calls = 0;
  SignalConnection connection;
  {
    auto action = new_action();
    connection = SignalConnection(action.get(), connect_counter(action.get(), &calls));
  }
  // The sender is gone: nothing to disconnect, and no warning about it.
  connection.disconnect();
  SignalConnection moved = std::move(connection);
  EXPECT_EQ(calls, 0);

  // A connection held by its own sender goes while the sender is being finalized.
  bool gone = false;
  {
    auto action = new_action();
    watch_finalize(action.get(), &gone);
    attach_owned(action.get(), "connection",
                 std::make_unique<SignalConnection>(action.get(), connect_counter(action.get(), &calls)));
    activate(action.get());
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(calls, 1);
}

// Counts its deletions in a counter of the test's.
struct Tracked {
  explicit Tracked(int* counter) : deleted(counter) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() { ++*deleted; }
  int* deleted;
  int calls = 0;
};

TEST_F(GObjectOwners, OwnedDataGoesWithItsHandlerOrObject) {
  int deleted = 0;
  auto handler = G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) { ++static_cast<Tracked*>(data)->calls; });
  {
    auto action = new_action();
    auto data = std::make_unique<Tracked>(&deleted);
    Tracked* seen = data.get();
    connect_owned(action.get(), "activate", handler, std::move(data));
    activate(action.get());
    EXPECT_EQ(seen->calls, 1);  // the handler's own data
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 1);  // with the sender

  deleted = 0;
  auto action = new_action();
  gulong id = connect_owned(action.get(), "activate", handler, std::make_unique<Tracked>(&deleted));
  g_signal_handler_disconnect(action.get(), id);
  EXPECT_EQ(deleted, 1);  // with the handler, the sender still there

  deleted = 0;
  Tracked* attached = attach_owned(action.get(), "data", std::make_unique<Tracked>(&deleted));
  EXPECT_EQ(g_object_get_data(G_OBJECT(action.get()), "data"), attached);
  attach_owned(action.get(), "data", std::make_unique<Tracked>(&deleted));
  EXPECT_EQ(deleted, 1);  // replaced
  action = {};
  EXPECT_EQ(deleted, 2);  // with the object
}

}  // namespace
}  // namespace kestrin::framework::gtk
