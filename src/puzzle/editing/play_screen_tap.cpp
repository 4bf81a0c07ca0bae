/*
 * Clears the frame's event, tests the press against both areas and then asks the chosen grid for
 * the object under the pointer. The keypad is measured in world units and the play field in layout
 * units, so the two positions must not be swapped.
 */
#include "src/puzzle/editing/play_screen_tap.h"

#include "src/puzzle/board/play_field_gestures.h"
#include "src/puzzle/cells/field_script.h"

namespace qm {

void RoutePlayScreenClick(UserEvent& event, eng::Vec2 world, eng::Vec2 layout, const FieldScript& playField,
                          const FieldScript& keypad, const KeypadHitArea& keypadHitArea) {
  // Clearing first means that no early exit below can leave an older event standing.
  event.SetNoEvent();
  if (!playField.HpArr() || !keypad.HpArr()) return;
  const bool inPad = PlayFieldPointerHit::Contains(world.x, world.y, keypadHitArea.left, keypadHitArea.bottom,
                                                   keypadHitArea.right, keypadHitArea.top);
  const bool inPlay = PlayFieldPointerHit::Contains(layout.x, layout.y, playField.getLeftBorderX(),
                                                    playField.getBottomBorderY(), playField.getRightBorderX(),
                                                    playField.getTopBorderY());
  switch (PlayFieldPointerHit::Classify(inPad, inPlay)) {
    case PlayArea::PLAY_FIELD:
      event.EventType = UserEventType::PLAY_FIELD_CLICKED;
      event.ClickedCell = playField.HpArr()->getObjByClick(layout.x, layout.y);
      break;
    case PlayArea::CHOISE_FIELD:
      // A press between two keys leaves the event empty and does not reach a play field cell at
      // that place.
      if (CellRef key = keypad.HpArr()->getObjByClick(world.x, world.y)) {
        event.EventType = UserEventType::CHOICE_FIELD_CLICKED;
        event.ClickedCell = key;
      }
      break;
    case PlayArea::NONE:
      break;
  }
}

}  // namespace qm
