/*
 * Ties the UI to the engine's frame through three phase hooks: input events, then fades and
 * layout, then drawing. Components register canvases, queue layout roots and start fades here as
 * raw pointers the system does not own, so each must be taken out before its object goes away.
 * Changes during a frame mostly just mark or queue work, which the Layout phase settles before
 * Render collects the quads.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace eng {
namespace {

struct Instance {
  std::unique_ptr<UiSystem> system;
  Engine* engine = nullptr;
};

Instance& TheInstance() {
  static Instance instance;
  return instance;
}

// A new engine can be allocated at the address of an old one, so matching pointers are not enough;
// the first hook must still be connected too.
bool IsCurrent(const Instance& instance, const std::vector<Subscription>& hooks) {
  return instance.system && instance.engine == Engine::CurrentOrNull() && !hooks.empty() && hooks.front().connected();
}

int Depth(const GameObject* object) {
  int depth = 0;
  for (const GameObject* o = object->parent(); o; o = o->parent()) ++depth;
  return depth;
}

// Sibling indices from the root down, for hierarchy order.
std::vector<int> Path(const GameObject* object) {
  std::vector<int> path;
  for (const GameObject* o = object; o; o = o->parent()) path.push_back(o->GetSiblingIndex());
  std::reverse(path.begin(), path.end());
  return path;
}


// Visits parents before children, and an inactive object cuts off its whole branch.
template <class F>
void ForActiveSubtree(GameObject* object, F&& f) {
  if (!object->activeInHierarchy()) return;
  f(object);
  for (GameObject* child : object->children()) ForActiveSubtree(child, f);
}

}  // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Find() {
  Instance& instance = TheInstance();
  return instance.system && IsCurrent(instance, instance.system->hooks_) ? instance.system.get() : nullptr;
}

UiSystem& UiSystem::Get() {
  if (UiSystem* system = Find()) return *system;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) throw std::logic_error("the UI needs an Engine");
  Instance& instance = TheInstance();
  // Destroys any system left from an earlier engine, along with its canvas list, queue and fades;
  // nothing is carried over.
  instance.system.reset(new UiSystem());
  instance.engine = engine;
  UiSystem* ui = instance.system.get();
  ui->hooks_.push_back(engine->AddPhaseHook(FramePhase::UiEvents, [ui] {
    // Root canvases take on the current screen size first, so input is processed against
    // up-to-date geometry.
    ui->SyncRootCanvases();
    if (ui->eventSystem_ && ui->eventSystem_->isActiveAndEnabled()) ui->eventSystem_->Process();
  }));
  ui->hooks_.push_back(engine->AddPhaseHook(FramePhase::Layout, [ui] {
    ui->AdvanceFades();
    ui->UpdateCanvases();
  }));
  ui->hooks_.push_back(engine->AddPhaseHook(FramePhase::Render, [ui, engine] { ui->Render(engine->drawList()); }));
  return *ui;
}

// ---- canvases ----

void UiSystem::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

std::vector<Canvas*> UiSystem::DrawCanvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_) {
    if (c->IsDrawCanvas() && c->IsShown()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    // Paths compare element by element: {0, 2} sorts before {0, 2, 1}, which sorts before {1}. A
    // parent therefore draws below its children, and earlier siblings below later ones.
    return Path(a->gameObject()) < Path(b->gameObject());
  });
  return out;
}

void UiSystem::SyncRootCanvases() {
  // Indexed rather than iterator-based, so a canvas registered during the sync cannot invalidate
  // the loop.
  for (size_t i = 0; i < canvases_.size(); ++i) canvases_[i]->SyncRootGeometry();
}

// Looks both ways: up to the nearest object with a rect transform, whose draw canvas holds this
// object, then down to draw canvases nested in the subtree.
void UiSystem::MarkCanvasesBelow(const GameObject* object, bool structure) {
  for (const GameObject* o = object; o; o = o->parent()) {
    if (const RectTransform* rect = RectTransform::Of(o)) {
      if (Canvas* c = rect->DrawCanvas()) c->MarkDirty(structure);
      break;
    }
  }
  for (Canvas* c : canvases_) {
    if (c->gameObject() != object && c->gameObject()->IsChildOf(object) && c->IsDrawCanvas()) c->MarkDirty(structure);
  }
}

// Marks twice because the epoch bump makes cached lookups stale: the first pass can reach the
// canvas the object was drawn by, the second the one it belongs to now.
void UiSystem::HierarchyChangedAt(const GameObject* object) {
  MarkCanvasesBelow(object, true);
  HierarchyChanged();
  MarkCanvasesBelow(object, true);
}

// ---- layout ----

void UiSystem::QueueLayoutRoot(RectTransform* root) {
  // Ignoring marks for the root in progress stops a layout from requeuing itself by moving its own
  // children. The flag keeps a root in the queue at most once without a search.
  if (root == rebuildingRoot_ || root->layoutQueued || root->IsDestroyed()) return;
  root->layoutQueued = true;
  layoutQueue_.push_back(root);
}

void UiSystem::Dequeue(RectTransform* rect) {
  if (!rect->layoutQueued) return;
  rect->layoutQueued = false;
  std::erase(layoutQueue_, rect);
}

void UiSystem::RunRoot(RectTransform* root) {
  // Rebuilds can nest, so the outer root is put back afterwards.
  RectTransform* previous = rebuildingRoot_;
  rebuildingRoot_ = root;
  LayoutRebuilder::RunPasses(root);
  rebuildingRoot_ = previous;
}

void UiSystem::RebuildQueued(const GameObject* within) {
  // A rebuild can resize layouts that are roots of their own; they run in the next round.
  constexpr int kMaxRounds = 16;
  for (int round = 0;; ++round) {
    std::vector<RectTransform*> batch;
    for (RectTransform* rect : layoutQueue_) {
      if (!within || rect->gameObject()->IsChildOf(within)) batch.push_back(rect);
    }
    if (batch.empty()) return;
    // The batch leaves the queue before it runs, so marks made while rebuilding land in the next
    // round. Rounds 0 to 15 rebuild; whatever is still queued in round 16 is dropped, which bounds
    // layouts that keep triggering each other.
    for (RectTransform* rect : batch) Dequeue(rect);
    if (round == kMaxRounds) {
      Log::Warning("UI layout did not settle; dropped " + std::to_string(batch.size()) + " queued layouts");
      return;
    }
    // Outer layouts go first because they may resize the ones inside them.
    std::stable_sort(batch.begin(), batch.end(), [](const RectTransform* a, const RectTransform* b) {
      return Depth(a->gameObject()) < Depth(b->gameObject());
    });
    for (RectTransform* rect : batch) {
      // An earlier rebuild in the batch may have destroyed or deactivated this one. It is skipped
      // and stays out of the queue.
      if (!rect->IsDestroyed() && rect->gameObject()->activeInHierarchy()) RunRoot(rect);
    }
  }
}

void UiSystem::RebuildQueuedLayouts() { RebuildQueued(nullptr); }

void UiSystem::RebuildNow(RectTransform* root) {
  RunRoot(root);
  RebuildQueued(root->gameObject());
}

void UiSystem::RectSizeChanged(RectTransform* rect) {
  ForActiveSubtree(rect->gameObject(), [](GameObject* o) {
    RectTransform* r = RectTransform::Of(o);
    if (!r) return;
    for (const auto& [c, controller] : r->parts().layoutControllers) {
      if (c->isActiveAndEnabled()) {
        LayoutRebuilder::MarkLayoutForRebuild(r);
        // Leaves only the lambda: one enabled controller is enough to mark this object, and the
        // walk goes on to its children.
        return;
      }
    }
  });
}

void UiSystem::UpdateCanvases() {
  SyncRootCanvases();
  RebuildQueuedLayouts();
  afterLayout.Emit();
  // Listeners may queue layouts of their own, so the queue is drained again before drawing.
  RebuildQueuedLayouts();
}

// ---- fades ----

void UiSystem::StartFade(Graphic* graphic) {
  if (std::find(fades_.begin(), fades_.end(), graphic) == fades_.end()) fades_.push_back(graphic);
}

void UiSystem::StopFade(Graphic* graphic) { std::erase(fades_, graphic); }

void UiSystem::AdvanceFades() {
  const float unscaled = Time::unscaledDeltaTime();
  const float scaled = Time::deltaTime();
  // A fade is dropped once AdvanceFade returns false. That call must not start or stop fades,
  // since the list is being walked.
  std::erase_if(fades_, [&](Graphic* g) { return !g->AdvanceFade(unscaled, scaled); });
}

// ---- drawing ----

void UiSystem::Render(DrawList& list) {
  for (Canvas* canvas : DrawCanvases()) canvas->AppendQuads(list);
}

}  // namespace eng
