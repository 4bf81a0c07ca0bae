// Cost of one whole engine frame of the saved-games tree view at the store's limit (10,000 entries,
// every folder expanded): while the list scrolls, when one folder of 990 games is collapsed and
// expanded again (every other frame), and when the whole tree is refreshed after an operation. Each
// run reports the median and p99 frame time and how many row objects exist.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/bench_ui_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "src/foundation/string_store.h"
#include "src/foundation/ui/dialog_layout_metrics.h"
#include "src/foundation/ui/kolvu_ug_ui_dialog_scaffold.h"
#include "src/records/library/user_games_tree_list_view.h"

namespace {

using S = qm::KolvuUgUiDialogScaffold;

struct Library : BenchUiEngine {
  Library() : BenchUiEngine(1080, 1920, 420) {
    for (int folder = 0; folder < 10; ++folder) {
      for (int i = 0; i < 990; ++i) store.Save("Tavrimel/f" + std::to_string(folder) + "/g" + std::to_string(i), "{}");
    }
    const qm::DialogLayoutMetrics metrics = qm::DialogLayoutMetrics::Compute(100);
    root = eng::GameObject::Create("Panel");
    root->AddComponent<eng::RectTransform>();
    S::EnsureOverlayCanvas(root->GetComponent<eng::RectTransform>(), 200);
    eng::RectTransform* panel = S::CreatePanelRoot(root->GetComponent<eng::RectTransform>(), "Content");
    list = S::CreateInsetScrollList(panel, "TreeList", metrics, nullptr);
    view = std::make_unique<qm::UserGamesTreeListView>(list.Content, list.ScrollRect, metrics);
    view->Rebuild(&store);
    for (int folder = 0; folder < 10; ++folder) {
      view->selectedPath = "Tavrimel/f" + std::to_string(folder);
      view->TryHandleDirectionalKey(eng::KeyCode::RightArrow);
    }
    for (int i = 0; i < 3; ++i) Frame();
  }
  qm::StringStore store;
  eng::GameObject* root = nullptr;
  S::InsetScrollListResult list;
  std::unique_ptr<qm::UserGamesTreeListView> view;
};

template <class F>
void RunFrames(benchmark::State& state, Library& library, F&& change) {
  std::vector<double> micros = TimeEachIteration(state, [&](int n) {
    change(n);
    library.Frame();
  });
  state.counters["rows"] = static_cast<double>(library.view->Rows().size());
  state.counters["row_objects"] = library.view->PooledRowCount();
  ReportPercentiles(state, std::move(micros), "us");
}

// A drag or a flick: the list moves through the middle of the tree every frame.
void BM_TreeFrameScrolls(benchmark::State& state) {
  Library library;
  RunFrames(state, library, [&](int n) {
    library.list.ScrollRect->SetVerticalNormalizedPosition(0.5f + static_cast<float>(n % 200) / 1000);
  });
}
BENCHMARK(BM_TreeFrameScrolls);

// The expand button of the first folder, pressed every frame: 990 rows leave and come back.
void BM_TreeFrameOneExpand(benchmark::State& state) {
  Library library;
  RunFrames(state, library, [&](int) {
    library.view->selectedPath = "Tavrimel/f0";
    const bool open = library.view->Rows()[1].IsExpanded;
    library.view->TryHandleDirectionalKey(open ? eng::KeyCode::LeftArrow : eng::KeyCode::RightArrow);
  });
}
BENCHMARK(BM_TreeFrameOneExpand);

// The panel's refresh after an operation: the whole tree flattened again.
void BM_TreeFrameRefresh(benchmark::State& state) {
  Library library;
  RunFrames(state, library, [&](int) { library.view->Rebuild(&library.store); });
}
BENCHMARK(BM_TreeFrameRefresh);

}  // namespace

BENCHMARK_MAIN();
