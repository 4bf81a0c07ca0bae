/*
 * These tests drive a live engine through the shared fixture and check what scene objects,
 * components and handles do. Most put Recorder components on objects; each appends strings such as
 * "A.Update" to the shared events vector, and comparing the whole sequence catches an extra
 * callback as well as a missing or misplaced one. Events are cleared between stages so that a
 * comparison covers one action, and Step() runs one frame, at whose end destroyed objects are
 * freed. Raw pointers to destroyed objects are therefore read only before the next Step().
 */
#include "engine/core/object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/engine/engine_testing.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Lifecycle = EngineTest;

// Names of the direct children in sibling order, inactive ones included, for comparing a whole
// order at once.
std::vector<std::string> Names(const GameObject& parent) {
  std::vector<std::string> names;
  for (const GameObject* c : parent.children()) names.push_back(c->name());
  return names;
}


TEST_F(Lifecycle, CallbacksRunInOrderAcrossComponentsInCreationOrder) {
  auto* go = GameObject::Create("Go");
  go->AddComponent<Recorder>("A", events);
  go->AddComponent<Recorder>("B", events);
  EXPECT_THAT(events, ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));
  events.clear();
  Step();
  // The steps run across all components rather than one component at a time: both Starts come
  // before the first Update, and both Updates before the first LateUpdate.
  EXPECT_THAT(events, ElementsAre("A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
  events.clear();
  Step();
  EXPECT_THAT(events, ElementsAre("A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

TEST_F(Lifecycle, InactiveObjectGetsAwakeOnlyUntilActivated) {
  auto* go = GameObject::Create("Go");
  go->SetActive(false);
  go->AddComponent<Recorder>("A", events);
  // A whole frame passes while the object is inactive, to show that Start is held back along with
  // the updates.
  Step();
  EXPECT_THAT(events, ElementsAre("A.Awake"));
  events.clear();
  go->SetActive(true);
  EXPECT_THAT(events, ElementsAre("A.OnEnable"));
  events.clear();
  Step();
  EXPECT_THAT(events, ElementsAre("A.Start", "A.Update", "A.LateUpdate"));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesDescendantsAndReactivatingDoesNotStartAgain) {
  auto* parent = GameObject::Create("Parent");
  auto* child = GameObject::Create("Child", parent);
  auto* grandchild = GameObject::Create("Grandchild", child);
  grandchild->AddComponent<Recorder>("G", events);
  Step();
  events.clear();

  parent->SetActive(false);
  EXPECT_THAT(events, ElementsAre("G.OnDisable"));
  // Deactivating an ancestor leaves the object's own flag alone; only the value derived from the
  // chain of parents changes.
  EXPECT_TRUE(grandchild->activeSelf());
  EXPECT_FALSE(grandchild->activeInHierarchy());
  events.clear();
  Step();
  EXPECT_THAT(events, IsEmpty());

  // Inactive self stays inactive when the parent comes back.
  child->SetActive(false);
  // The child's own flag is now off, so activation stops there and the grandchild hears nothing
  // until the child is switched on below.
  parent->SetActive(true);
  EXPECT_THAT(events, IsEmpty());
  child->SetActive(true);
  EXPECT_THAT(events, ElementsAre("G.OnEnable"));
  events.clear();
  Step();
  // Start ran in the first frame of the test and is not repeated after a disable and enable.
  EXPECT_THAT(events, ElementsAre("G.Update", "G.LateUpdate"));
}

TEST_F(Lifecycle, EnabledFlagTogglesCallbacksOnlyOnActiveObjects) {
  auto* go = GameObject::Create("Go");
  auto* a = go->AddComponent<Recorder>("A", events);
  // Disabled before its first frame, so the Step below must not run Start. The Start stays owed
  // and comes in the first frame after the component is active again, at the end of this test.
  a->SetEnabled(false);
  EXPECT_FALSE(a->isActiveAndEnabled());
  Step();
  EXPECT_THAT(events, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
  events.clear();

  go->SetActive(false);
  // OnEnable needs both the flag and an active object. Setting the flag alone is silent here, and
  // the SetActive(true) that follows completes the pair.
  a->SetEnabled(true);
  EXPECT_THAT(events, IsEmpty());
  go->SetActive(true);
  EXPECT_THAT(events, ElementsAre("A.OnEnable"));
  events.clear();
  Step();
  EXPECT_THAT(events, ElementsAre("A.Start", "A.Update", "A.LateUpdate"));
}

class Spawner : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    Recorder::Update();
    // The pointer guards against adding another component in each later Update. The new one shares
    // this recorder's events, so the order of the two can be compared.
    if (!spawned_) spawned_ = gameObject()->AddComponent<Recorder>("B", events_);
  }

 private:
  Recorder* spawned_ = nullptr;
};

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  GameObject::Create("Go")->AddComponent<Spawner>("A", events);
  Step();
  // B is added in the middle of A.Update, after this frame's start step. It gets Awake and
  // OnEnable at once but no Start, and being unstarted it gets neither Update nor LateUpdate until
  // the next frame.
  EXPECT_THAT(events, ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable",
                                  "A.LateUpdate"));
  events.clear();
  Step();
  EXPECT_THAT(events, ElementsAre("B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

TEST_F(Lifecycle, DestroyRunsDisableThenDestroyOverTheSubtree) {
  auto* parent = GameObject::Create("Parent");
  parent->AddComponent<Recorder>("P", events);
  auto* active = GameObject::Create("Active", parent);
  active->AddComponent<Recorder>("C", events);
  auto* inactive = GameObject::Create("Inactive", parent);
  inactive->SetActive(false);
  inactive->AddComponent<Recorder>("I", events);
  Step();
  events.clear();

  Destroy(parent);
  EXPECT_THAT(events, ElementsAre("P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy", "I.OnDestroy"));
  events.clear();
  // The second call has to come before Step(), while the raw pointer still refers to live memory.
  Destroy(parent);  // twice is harmless
  Step();
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(engine.scene().componentCount(), 0);
}

// OnDisable here changes the very list of children being walked, so this guards against a walk
// that skips a sibling, visits one twice or touches one that has been removed.
TEST_F(Lifecycle, CallbacksMayRestructureTheTreeWhileItIsDeactivated) {
  struct DestroysNext : Recorder {
    using Recorder::Recorder;
    GameObject* victim = nullptr;
    void OnDisable() override {
      Recorder::OnDisable();
      Destroy(victim);
      // The object is already inactive through its parent, so this changes only its own flag and
      // must not bring a second A.OnDisable.
      gameObject()->SetActive(false);  // a scope that deactivates itself when disabled
    }
  };
  auto* parent = GameObject::Create("Parent");
  auto* a = GameObject::Create("A", parent)->AddComponent<DestroysNext>("A", events);
  auto* b = GameObject::Create("B", parent);
  b->AddComponent<Recorder>("B", events);
  GameObject::Create("C", parent)->AddComponent<Recorder>("C", events);
  a->victim = b;
  events.clear();

  parent->SetActive(false);
  // A's callback destroys B before the walk gets there, so B's OnDisable and OnDestroy both come
  // from Destroy. The walk must then pass over B without a second OnDisable and still reach C.
  EXPECT_THAT(events, ElementsAre("A.OnDisable", "B.OnDisable", "B.OnDestroy", "C.OnDisable"));
  EXPECT_EQ(Names(*parent), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(a->gameObject()->activeSelf());
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheOthers) {
  auto* go = GameObject::Create("Go");
  auto* a = go->AddComponent<Recorder>("A", events);
  go->AddComponent<Recorder>("B", events);
  Step();
  events.clear();
  Destroy(a);
  EXPECT_THAT(events, ElementsAre("A.OnDisable", "A.OnDestroy"));
  EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
  events.clear();
  Step();
  // B started in the earlier frame, so only its updates are left, and the destroyed A receives
  // nothing more.
  EXPECT_THAT(events, ElementsAre("B.Update", "B.LateUpdate"));
}

TEST_F(Lifecycle, FocusBroadcastReachesOnlyActiveEnabledComponents) {
  GameObject::Create("On")->AddComponent<Recorder>("A", events);
  auto* off = GameObject::Create("Off");
  off->AddComponent<Recorder>("B", events);
  off->SetActive(false);
  // Drops the start-up callbacks and the B.OnDisable caused by the deactivation, leaving just the
  // two broadcasts to compare.
  events.clear();
  engine.BroadcastApplicationFocus(true);
  engine.BroadcastApplicationFocus(false);
  EXPECT_THAT(events, ElementsAre("A.Focus", "A.Blur"));
}

// ---- handles and deferred free ----

class Counted : public Component {
 public:
  // The counter belongs to the test and is held by reference, so it must outlive the component.
  // Tests that use this run the freeing Step() before their counter goes out of scope.
  explicit Counted(int& destructed) : destructed_(destructed) {}
  ~Counted() override { ++destructed_; }

 private:
  int& destructed_;
};

using Handles = EngineTest;

TEST_F(Handles, ReadNullAtOnceWhileMemoryLivesUntilTheEndOfTheFrame) {
  int destructed = 0;
  auto* parent = GameObject::Create("Parent");
  auto* child = GameObject::Create("Child", parent);
  auto* counted = child->AddComponent<Counted>(destructed);
  Handle<GameObject> parentHandle = parent;
  Handle<GameObject> childHandle = child;
  Handle<Counted> componentHandle = counted;
  // Converting to a base handle goes through the live pointer and picks up the target's own token,
  // so one destroy turns both handles null.
  Handle<Component> baseHandle = componentHandle;
  ASSERT_TRUE(childHandle && componentHandle && baseHandle);
  EXPECT_EQ(componentHandle->gameObject(), child);

  // Only the parent is destroyed by name; the child and its component must go null as part of the
  // subtree.
  Destroy(parent);
  EXPECT_FALSE(parentHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(componentHandle);
  EXPECT_FALSE(baseHandle);
  EXPECT_EQ(childHandle.get(), nullptr);
  EXPECT_TRUE(childHandle == nullptr);
  // A handle built from a raw pointer to a destroyed object takes that object's dead token, so it
  // reads null from the start.
  EXPECT_FALSE(Handle<GameObject>(child));  // made after the destroy
  EXPECT_EQ(child->name(), "Child");        // still in memory
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_EQ(destructed, 0);
  EXPECT_EQ(engine.scene().FindByName("Child"), nullptr);
  EXPECT_TRUE(engine.scene().roots().empty());

  Step();
  EXPECT_EQ(destructed, 1);
  // Safe to ask even though the child is freed: the handle shares ownership of the token and
  // consults only that, never the target's memory.
  EXPECT_FALSE(childHandle);
}

TEST_F(Handles, HandlesStayValidDuringDestroyCallbacks) {
  struct Watcher : Component {
    Handle<GameObject> other;
    bool sawOther = false;
    // Handles are cut only after the callbacks of the whole subtree, so an OnDestroy can still
    // reach other objects that are going away with it.
    void OnDestroy() override { sawOther = static_cast<bool>(other); }
  };
  auto* root = GameObject::Create("Root");
  auto* watcher = root->AddComponent<Watcher>();
  watcher->other = GameObject::Create("Other", root);
  Destroy(root);
  // Reading through the raw watcher pointer is valid because no frame has ended since the destroy.
  EXPECT_TRUE(watcher->sawOther);
  EXPECT_FALSE(watcher->other);
}

TEST_F(Handles, ComponentDestroyedAloneIsFreedAtFrameEnd) {
  int destructed = 0;
  auto* go = GameObject::Create("Go");
  Handle<Counted> h = go->AddComponent<Counted>(destructed);
  Destroy(h);
  EXPECT_FALSE(h);
  // The component leaves its object's list at once, though its memory stays until the frame ends.
  EXPECT_EQ(go->GetComponent<Counted>(), nullptr);
  EXPECT_EQ(destructed, 0);
  Step();
  EXPECT_EQ(destructed, 1);
}

// An object counts as destroyed already while its OnDestroy callbacks run, so nothing new can be
// hung on a subtree that is being torn down.
TEST_F(Handles, DestroyedObjectsRefuseNewChildrenAndComponents) {
  struct DuringDestroy : Component {
    bool refusedChild = false, refusedComponent = false;
    void OnDestroy() override {
      try {
        GameObject::Create("Late", gameObject());
      } catch (const std::logic_error&) {
        refusedChild = true;
      }
      try {
        // The component is constructed before the attach step refuses it; the unique_ptr that
        // carries it deletes it as the exception passes.
        gameObject()->AddComponent<DuringDestroy>();
      } catch (const std::logic_error&) {
        refusedComponent = true;
      }
    }
  };
  auto* go = GameObject::Create("Go");
  auto* c = go->AddComponent<DuringDestroy>();
  Destroy(go);
  EXPECT_TRUE(c->refusedChild);
  EXPECT_TRUE(c->refusedComponent);
}

// ---- exceptions ----

class Thrower : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    // Records the call before throwing, so the attempt shows in events even though it fails.
    Recorder::Update();
    throw std::runtime_error("update broke");
  }
};

using Exceptions = EngineTest;

TEST_F(Exceptions, ThrowingUpdateIsLoggedAndOthersStillUpdate) {
  GameObject::Create("Before")->AddComponent<Recorder>("A", events);
  GameObject::Create("Bad")->AddComponent<Thrower>("T", events);
  // Placed after the throwing object, so its updates show that the loop went on past the
  // exception.
  GameObject::Create("After")->AddComponent<Recorder>("B", events);
  Step();
  Step();
  EXPECT_EQ(std::count(events.begin(), events.end(), "B.Update"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "B.LateUpdate"), 2);
  // One error for each of the two frames: a component that throws is neither disabled nor dropped,
  // and is called again in the next frame.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in Update of 'Bad'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "update broke"));
}

TEST_F(Exceptions, ThrowingAwakeStillLeavesTheComponentAttachedAndEnabled) {
  struct BadAwake : Recorder {
    using Recorder::Recorder;
    // An int is not a std::exception, so this exercises the path with no message to report, which
    // logs "unknown exception".
    void Awake() override { throw 42; }
  };
  auto* go = GameObject::Create("Go");
  auto* c = go->AddComponent<BadAwake>("A", events);
  EXPECT_EQ(go->GetComponent<BadAwake>(), c);
  // No "A.Awake" appears because the override throws without calling Recorder::Awake. OnEnable
  // still runs, and AddComponent returns normally.
  EXPECT_THAT(events, ElementsAre("A.OnEnable"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in Awake of 'Go'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown exception"));
}

TEST_F(Exceptions, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  // The subscription has to be kept in a variable, since dropping it removes the hook. UiEvents
  // comes before Update, so A.Update below proves that the rest of the frame ran.
  Subscription hook = engine.AddPhaseHook(FramePhase::UiEvents, [] { throw std::runtime_error("hook broke"); });
  GameObject::Create("Go")->AddComponent<Recorder>("A", events);
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "hook broke"));
  EXPECT_THAT(events, ::testing::Contains("A.Update"));
}

// ---- hierarchy ----

class HierarchyWatcher : public Component {
 public:
  void OnParentChanged(GameObject* oldParent, bool worldPositionStays) override {
    parentChanges.push_back({oldParent, worldPositionStays});
  }
  void OnChildrenChanged() override { ++childrenChanges; }
  std::vector<std::pair<GameObject*, bool>> parentChanges;
  int childrenChanges = 0;
};

using Hierarchy = EngineTest;

TEST_F(Hierarchy, SiblingOrderOperations) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> move;  // applied to "B"
    std::vector<std::string> expected;
  };
  // An index means the position after the move. For "index 2", taking B out of A, B, C, D leaves
  // A, C, D, and inserting at 2 gives A, C, B, D. With four children, 99 clamps to 3 and -5 to 0.
  const std::vector<Case> cases = {
      {"last", [](GameObject& b) { b.SetAsLastSibling(); }, {"A", "C", "D", "B"}},
      {"first", [](GameObject& b) { b.SetAsFirstSibling(); }, {"B", "A", "C", "D"}},
      {"index 2", [](GameObject& b) { b.SetSiblingIndex(2); }, {"A", "C", "B", "D"}},
      {"index clamped high", [](GameObject& b) { b.SetSiblingIndex(99); }, {"A", "C", "D", "B"}},
      {"index clamped low", [](GameObject& b) { b.SetSiblingIndex(-5); }, {"B", "A", "C", "D"}},
      {"same index", [](GameObject& b) { b.SetSiblingIndex(1); }, {"A", "B", "C", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* parent = GameObject::Create("P");
    for (const char* n : {"A", "B", "C", "D"}) GameObject::Create(n, parent);
    parent->GetChild(3)->SetActive(false);  // inactive children keep their place
    c.move(*parent->FindChild("B"));
    EXPECT_EQ(Names(*parent), c.expected);
    // The reported index must agree with B's place in the expected list, not just the order of the
    // children.
    EXPECT_EQ(parent->FindChild("B")->GetSiblingIndex(),
              std::find(c.expected.begin(), c.expected.end(), "B") - c.expected.begin());
    Destroy(parent);
  }
  EXPECT_THROW(GameObject::Create("Lonely")->GetChild(0), std::out_of_range);
}

TEST_F(Hierarchy, SetParentMovesToTheEndNotifiesAndRefusesCycles) {
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B");
  auto* item = GameObject::Create("Item", a);
  GameObject::Create("Other", b);
  // The watchers are added after the children exist, so the counts checked below come from
  // SetParent alone.
  auto* aWatch = a->AddComponent<HierarchyWatcher>();
  auto* bWatch = b->AddComponent<HierarchyWatcher>();
  auto* itemWatch = item->AddComponent<HierarchyWatcher>();

  item->SetParent(b, false);
  EXPECT_EQ(item->parent(), b);
  EXPECT_EQ(Names(*b), (std::vector<std::string>{"Other", "Item"}));
  EXPECT_EQ(a->childCount(), 0);
  ASSERT_EQ(itemWatch->parentChanges.size(), 1u);
  // The old parent and the flag arrive as given. False is passed because true is the default and
  // would not show whether the argument is forwarded.
  EXPECT_EQ(itemWatch->parentChanges[0], std::make_pair(a, false));
  EXPECT_EQ(aWatch->childrenChanges, 1);
  EXPECT_EQ(bWatch->childrenChanges, 1);

  // Item is already a child of b, so b under item would close a loop. The next line tries the
  // shortest loop, an object under itself. Both calls are ignored without an exception.
  b->SetParent(item);  // would be a cycle
  item->SetParent(item);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(item->parent(), b);

  item->SetParent(nullptr);
  EXPECT_EQ(engine.scene().roots().back(), item);
  EXPECT_TRUE(item->IsChildOf(item));
  EXPECT_FALSE(item->IsChildOf(b));
}

TEST_F(Hierarchy, ReparentingUnderAnInactiveParentDisables) {
  auto* hidden = GameObject::Create("Hidden");
  hidden->SetActive(false);
  auto* go = GameObject::Create("Go");
  go->AddComponent<Recorder>("A", events);
  events.clear();
  // Moving an object can change whether it is active in the hierarchy, and that must send the same
  // callbacks as SetActive even though its own flag stays true.
  go->SetParent(hidden);
  EXPECT_THAT(events, ElementsAre("A.OnDisable"));
  EXPECT_FALSE(go->activeInHierarchy());
  events.clear();
  go->SetParent(nullptr);
  EXPECT_THAT(events, ElementsAre("A.OnEnable"));
}

TEST_F(Hierarchy, FindByPathNameAndChildIncludingInactive) {
  auto* root = GameObject::Create("Root");
  auto* viewport = GameObject::Create("Viewport", root);
  auto* content = GameObject::Create("Content", viewport);
  GameObject::Create("Content", viewport);  // a second "Content" without an Item
  auto* item = GameObject::Create("Item", content);
  auto* label = GameObject::Create("Item Label", item);
  viewport->SetActive(false);
  auto* later = GameObject::Create("Later", root);
  // This Target lies four levels below Root, through Viewport, Content and Deep, while the one
  // under Later lies only two below. A breadth-first search would return the other one.
  auto* deepFirst = GameObject::Create("Target", GameObject::Create("Deep", content));
  GameObject::Create("Target", later);

  EXPECT_EQ(root->Find("Viewport/Content/Item/Item Label"), label);
  EXPECT_EQ(root->Find("Viewport/Content/Item"), item);
  EXPECT_EQ(root->Find("Viewport/Missing"), nullptr);
  EXPECT_EQ(root->Find(""), nullptr);
  // A trailing slash leaves an empty last name, which matches no child; the path does not fall
  // back to Viewport.
  EXPECT_EQ(root->Find("Viewport/"), nullptr);
  EXPECT_EQ(root->FindChild("Viewport"), viewport);
  EXPECT_EQ(root->FindChild("Content"), nullptr);  // not a direct child
  EXPECT_EQ(root->FindDescendant("Item Label"), label);
  EXPECT_EQ(root->FindDescendant("Target"), deepFirst);  // depth first, child order
  EXPECT_EQ(root->FindDescendant("Root"), nullptr);       // the object itself is excluded
  // A scene path starts with the name of the root object itself, whereas Find on an object starts
  // with the names of its children.
  EXPECT_EQ(engine.scene().FindByPath("Root/Viewport/Content/Item"), item);
  EXPECT_EQ(engine.scene().FindByName("Item Label"), label);
}

// ---- components by type ----

struct Base : Component {};
// Derives from Base so that a search for Base can be satisfied by a derived component.
struct Derived : Base {};
struct Other : Component {};

using Components = EngineTest;

TEST_F(Components, ByTypeOnObjectChildrenAndParents) {
  auto* root = GameObject::Create("Root");
  auto* middle = GameObject::Create("Middle", root);
  auto* leaf = GameObject::Create("Leaf", middle);
  auto* rootBase = root->AddComponent<Base>();
  auto* first = middle->AddComponent<Derived>();
  auto* second = middle->AddComponent<Derived>();
  auto* leafOther = leaf->AddComponent<Other>();

  EXPECT_EQ(middle->GetComponent<Base>(), first);  // derived types match
  EXPECT_EQ(middle->GetComponents<Derived>(), (std::vector<Derived*>{first, second}));
  EXPECT_EQ(middle->GetComponent<Other>(), nullptr);
  EXPECT_EQ(leaf->GetOrAddComponent<Other>(), leafOther);
  // Only the object itself is searched, so the Other on the leaf below does not count and a new
  // one is added here.
  auto* added = middle->GetOrAddComponent<Other>();
  EXPECT_EQ(middle->GetComponent<Other>(), added);

  EXPECT_EQ(root->GetComponentInChildren<Derived>(), first);
  EXPECT_EQ(root->GetComponentInChildren<Base>(), rootBase);  // self first
  EXPECT_EQ(leaf->GetComponentInParent<Base>(), first);
  EXPECT_EQ(leafOther->GetComponentInParent<Derived>(), first);
  // Results follow the hierarchy, not the order of creation: middle's component was added last,
  // but middle is visited before leaf.
  EXPECT_EQ(root->GetComponentsInChildren<Other>(), (std::vector<Other*>{added, leafOther}));

  middle->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Derived>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Derived>(true), first);
  EXPECT_EQ(root->GetComponentsInChildren<Other>().size(), 0u);
  EXPECT_EQ(root->GetComponentsInChildren<Other>(true).size(), 2u);
  // The leaf is inactive too, through middle. The upward search steps over both and carries on to
  // the active root, while the downward searches above stop at middle and never enter its subtree.
  EXPECT_EQ(leaf->GetComponentInParent<Base>(), rootBase);  // inactive ones skipped
  EXPECT_EQ(leaf->GetComponentInParent<Base>(true), first);
  // Direct calls on components of inactive objects still work.
  EXPECT_EQ(first->gameObject(), middle);
  EXPECT_FALSE(first->isActiveAndEnabled());
}

TEST_F(Components, ObjectCreatedSignalSeesEveryNewObject) {
  std::vector<std::string> created;
  Subscription s = engine.scene().objectCreated.Connect([&](GameObject* o) { created.push_back(o->name()); });
  // The inner Create is an argument and so runs first, which is why Root is reported before X. The
  // names read in the callback show that an object is already named when the signal fires.
  GameObject::Create("X", GameObject::Create("Root"));
  EXPECT_THAT(created, ElementsAre("Root", "X"));
}

// ---- frame phases ----

using Frame = EngineTest;

TEST_F(Frame, PhasesRunInTheDocumentedOrderAndFreeComesLast) {
  struct Probe : Recorder {
    using Recorder::Recorder;
    Routine Loop() {
      for (;;) {
        // Waiting before noting means that the launch from Start leaves no event of its own; a
        // note appears only when a frame resumes the routine.
        co_await NextFrame();
        Note("Routine");
      }
    }
    void Start() override {
      Recorder::Start();
      StartRoutine(Loop());
    }
  };
  int destructed = 0;
  auto* go = GameObject::Create("Go");
  go->AddComponent<Probe>("P", events);
  std::vector<Subscription> hooks;
  for (auto [phase, name] : {std::pair{FramePhase::Input, "Input"}, std::pair{FramePhase::UiEvents, "UiEvents"},
                             std::pair{FramePhase::Layout, "Layout"}, std::pair{FramePhase::Render, "Render"},
                             std::pair{FramePhase::EndOfFrame, "EndOfFrame"}}) {
    hooks.push_back(engine.AddPhaseHook(phase, [this, name = std::string(name)] { events.push_back(name); }));
  }
  // Reports the counter as it stands during the EndOfFrame phase. "freed 0" here, and 1 once
  // Step() returns, place the freeing of memory after the hooks of the last phase.
  hooks.push_back(engine.AddPhaseHook(FramePhase::EndOfFrame, [&] {
    events.push_back("freed " + std::to_string(destructed));
  }));
  // Gets Start and the launch of the routine out of the way, so that the next frame shows the
  // steady order.
  Step();
  events.clear();
  GameObject::Create("Doomed")->AddComponent<Counted>(destructed);
  // Destroyed between frames, so it waits for the end of the coming frame to be freed.
  Destroy(engine.scene().FindByName("Doomed"));
  Step();
  EXPECT_THAT(events, ElementsAre("Input", "UiEvents", "P.Update", "P.Routine", "P.LateUpdate", "Layout", "Render",
                                  "EndOfFrame", "freed 0"));
  EXPECT_EQ(destructed, 1);
  EXPECT_EQ(Time::frameCount(), 2);

  // Releasing the subscriptions unhooks the callbacks, so the next frame shows only the
  // component's own events.
  hooks.clear();
  events.clear();
  Step();
  EXPECT_THAT(events, ElementsAre("P.Update", "P.Routine", "P.LateUpdate"));
}

TEST_F(Frame, QuitRequestIsRecorded) {
  EXPECT_FALSE(engine.QuitRequested());
  engine.RequestQuit();
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(Frame, OnlyOneEngineAtATime) {
  EXPECT_EQ(&Engine::Current(), &engine);
  EXPECT_THROW(Engine second, std::logic_error);
  // A constructor that fails must leave the running engine as the current one, neither replaced
  // nor cleared.
  EXPECT_EQ(&Engine::Current(), &engine);
}

}  // namespace
}  // namespace eng::test
