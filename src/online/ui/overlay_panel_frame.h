#pragma once

// The frame the start-up and reconnect overlays share: an opaque layer over their parent that
// catches every pointer, a column of phone width inside it (centred on wide screens), the layer's
// keyboard scope, and rows of equal buttons labelled from their object names.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/core/routine.h"
#include "engine/ui/ui_math.h"
#include "src/foundation/ui/dialog_layout_metrics.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
}  // namespace eng

namespace qm {

class KolvuDialogInputScope;

struct OverlayPanelFrame {
  eng::GameObject* Root = nullptr;
  eng::RectTransform* Column = nullptr;
  KolvuDialogInputScope* Scope = nullptr;

  // Built hidden under `parent`, named `name`; its column's children align as `alignment`.
  static OverlayPanelFrame Build(eng::RectTransform* parent, std::string_view name, eng::TextAnchor alignment);
  // Paddings, spacing and the column's bounds for `metrics`, then an immediate layout.
  void ApplyMetrics(const DialogLayoutMetrics& metrics, float minimalYXRatioPercent) const;

  // A row "Buttons" of one button per key, each named after its key with "_" for "." and labelled
  // with its text, in the scope's focus order.
  using ButtonSpec = std::pair<std::string_view, std::function<void()>>;
  eng::RectTransform* CreateButtonRow(const DialogLayoutMetrics& metrics, std::initializer_list<ButtonSpec> buttons) const;
  static eng::Button* ButtonOf(eng::RectTransform* row, std::string_view key);
  // The texts of the keys, restyled. Keys are given, not read back from the names: a key with "_"
  // of its own ("device_agreement.agree") would not survive the round trip.
  static void RefreshButtonLabels(eng::RectTransform* row, const DialogLayoutMetrics& metrics,
                                  std::initializer_list<std::string_view> keys);
};

// What each start-up and reconnect overlay does with its frame: built once under its parent,
// shown laid out with its keyboard scope, laid out again while it waits whenever the screen turns
// or changes size, and hidden.
class OverlayPresenter {
 public:
  virtual ~OverlayPresenter() = default;

 protected:
  explicit OverlayPresenter(eng::RectTransform* parent) : parent(parent) {}

  // The frame, hidden; false without a parent.
  bool BuildFrame(std::string_view name, eng::TextAnchor alignment);
  bool IsBuilt() const { return frame.Root != nullptr; }
  // Fresh metrics, the frame's bounds, the presenter's own rows, then an immediate layout.
  void ApplyLayout();
  void Show();
  void Hide();
  // Frame by frame until `done` holds.
  eng::Routine WaitUntil(std::function<bool()> done);

  virtual float RatioPercent() const;
  virtual void LayOutRows() {}
  virtual void OnScreenResized() { ApplyLayout(); }

  eng::RectTransform* parent = nullptr;
  OverlayPanelFrame frame;
  DialogLayoutMetrics dialogMetrics;
  KolvuDialogInputScope* inputScope = nullptr;
};

// Keeps a laid-out overlay in step with turns and resizes of the screen.
class ScreenSizeWatch {
 public:
  ScreenSizeWatch();
  // True once after the screen changed size.
  bool Changed();

 private:
  int width = 0;
  int height = 0;
};

// Min, preferred and flexible height of a layout child.
void SetRowHeight(eng::GameObject* object, float height, bool flexible = false);

}  // namespace qm
