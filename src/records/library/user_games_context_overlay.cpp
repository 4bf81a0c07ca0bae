/*
 * Shows one modal form at a time over a panel: a menu, a prompt, a save, share or load form, or a
 * confirmation. The forms share one box, which BeginForm empties, the Add and Build helpers
 * refill, and ShowBox sizes, raises and gives the input. Choices go through Finish, which hides
 * the overlay before it runs the action, so an action may open the next form. The state behind the
 * radios and message texts is held by the OK callback, while the widgets' own handlers refer to it
 * weakly.
 */
#include "src/records/library/user_games_context_overlay.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_text.h"
#include "src/foundation/hex_localization.h"
#include "src/foundation/ui/kolvu_dialog_input.h"
#include "src/foundation/ui/kolvu_ug_ui_styles.h"
#include "src/foundation/ui/kolvu_ui_build_util.h"
#include "src/foundation/ui/kolvu_ui_theme.h"

namespace qm {

namespace {

using Item = UserGamesContextMenuItem;
using Scaffold = KolvuUgUiDialogScaffold;

std::string Text(std::string_view key) { return HexLocalization::Get(key); }

// Sets the text without notifying, so filling a field from code is not taken for typing by the
// handler that stores edits.
void SetFieldText(eng::InputField* field, std::string_view text) { field->SetTextWithoutNotify(text); }

// A field that takes the focus has its caret after the text, where typing goes on.
void PutCaretAtEndOnFocus(eng::InputField* field) {
  const eng::Handle<eng::InputField> handle(field);
  field->OwnSubscription(field->onSelect.Connect([handle](const std::string&) {
    // The largest int stands for "after the last character", whatever the length is by then.
    if (eng::InputField* f = handle.get()) f->SetCaretPosition(std::numeric_limits<int>::max());
  }));
}

// A tap on a radio's text works like a tap on its ring: it chooses a radio of a group and flips an
// option of its own.
void ForwardLabelTaps(const Scaffold::RadioRowResult& row, bool inGroup) {
  // A row without a label or a toggle is left as it is.
  if (!row.Label || !row.Toggle) return;
  row.Label->SetRaycastTarget(true);
  auto* trigger = row.Label->gameObject()->AddComponent<eng::EventTrigger>();
  const eng::Handle<eng::Toggle> toggle(row.Toggle);
  trigger->OwnSubscription(trigger->onPointerClick.Connect([toggle, inGroup](eng::PointerEventData&) {
    eng::Toggle* t = toggle.get();
    // The text of a disabled radio does nothing. SetIsOn notifies, unlike the silent setter used
    // in ApplyScope, so the same handlers run as for a tap on the ring.
    if (t && t->IsActive() && t->IsInteractable()) t->SetIsOn(inGroup || !t->isOn());
  }));
}

}  // namespace

// A protected root can be filled but neither renamed nor deleted; a stored record offers just
// those two actions.
std::vector<Item> UserGamesContextMenuRules::ForNode(bool isFolder, bool isProtectedRoot) {
  if (!isFolder) return {Item::Rename, Item::Delete};
  if (isProtectedRoot) return {Item::CreateFolder, Item::CreateListFromFolder};
  return {Item::CreateFolder, Item::CreateListFromFolder, Item::Rename, Item::Delete};
}

std::vector<Item> UserGamesContextMenuRules::ForPath(std::string_view path, bool isFolder) {
  // The folder test comes first, so a record is not treated as protected, whatever its path.
  return ForNode(isFolder, isFolder && StringStoreOps::IsProtectedRoot(path));
}

std::string_view UserGamesContextMenuRules::LabelKey(Item item) {
  switch (item) {
    case Item::CreateFolder: return "panel.create_folder";
    case Item::Rename: return "panel.rename";
    case Item::Delete: return "panel.delete";
    case Item::CreateListFromFolder: return "panel.create_list";
  }
  return {};
}

// Fixed names for the menu's button objects, independent of the language: Rename becomes
// "Ctx_Rename". Changing one breaks whatever looks the button up by name.
std::string_view UserGamesContextMenuRules::Name(Item item) {
  switch (item) {
    case Item::CreateFolder: return "CreateFolder";
    case Item::Rename: return "Rename";
    case Item::Delete: return "Delete";
    case Item::CreateListFromFolder: return "CreateListFromFolder";
  }
  return {};
}

// Swaps a kind that is not allowed for the other rich kind if that one is, else for the task
// alone. WithSolution with only state allowed becomes WithState, and the second line then leaves
// it. WithState with neither allowed becomes TaskOnly. TaskOnly comes back unchanged.
GameSaveKind UserGamesContextOverlay::FallbackKind(GameSaveKind k, bool canSolution, bool canState) {
  if (k == GameSaveKind::WithSolution && !canSolution) k = canState ? GameSaveKind::WithState : GameSaveKind::TaskOnly;
  if (k == GameSaveKind::WithState && !canState) k = canSolution ? GameSaveKind::WithSolution : GameSaveKind::TaskOnly;
  return k;
}

// The save-kind radios of one form and the scope (whole record or list, or only the current game)
// they offer kinds for.
struct UserGamesContextOverlay::KindRadios {
  SaveKindUiState state;
  // Chooses which pair of flags in the state applies: those of the whole record or those of the
  // current game.
  bool currentOnly = false;
  GameSaveKind selected = GameSaveKind::TaskOnly;
  Scaffold::RadioRowResult task, solution, stateRow;
  // Set by WireTogglingMessageField; it stays empty in the load form, which has no message.
  std::function<void()> onScopeChanged;

  bool CanSolution() const { return currentOnly ? state.CanSelectSolutionCurrentGame : state.CanSelectSolution; }
  bool CanState() const { return currentOnly ? state.CanSelectStateCurrentGame : state.CanSelectState; }

  void ApplyScope() {
    Scaffold::ApplyRadioInteractable(task, state.CanSelectTask);
    Scaffold::ApplyRadioInteractable(solution, CanSolution());
    Scaffold::ApplyRadioInteractable(stateRow, CanState());
    // Corrects the choice after the scope has changed. With state chosen for a list whose current
    // game has just a solution, turning the option on moves the choice to WithSolution. Turning it
    // off again keeps WithSolution, because the earlier choice is not remembered.
    selected = FallbackKind(selected, CanSolution(), CanState());
    const std::pair<Scaffold::RadioRowResult*, GameSaveKind> rows[] = {
        {&task, GameSaveKind::TaskOnly}, {&solution, GameSaveKind::WithSolution}, {&stateRow, GameSaveKind::WithState}};
    // The chosen row first, so the group never sees all three off.
    for (auto& [row, kind] : rows)
      if (kind == selected) row->Toggle->SetIsOnWithoutNotify(true);
    for (auto& [row, kind] : rows)
      if (kind != selected) row->Toggle->SetIsOnWithoutNotify(false);
  }
};

// The message field of a save or share form: two working texts, one per scope, so switching the
// current-game-only option back and forth keeps both edits.
struct UserGamesContextOverlay::MessageBinding {
  // True only when the form offers the current-game option and also uses scoped labels, so a form
  // with plain labels is treated as having no option.
  bool showToggle = false;
  bool useScopedLabels = false;
  std::string listText, gameText;
  eng::Handle<eng::UiText> label;
  eng::Handle<eng::InputField> field;

  bool EditsList(bool currentOnly) const { return SaveMessageFieldChoice::EditsListMessage(showToggle, currentOnly); }
  // Swaps label and text together, so the label names the text being edited. Call it after
  // currentOnly has changed; widgets that are already gone are skipped.
  void Show(bool currentOnly) {
    if (eng::UiText* l = label.get()) {
      l->SetText(Text(useScopedLabels ? SaveMessageFieldChoice::LabelKey(showToggle, currentOnly) : "panel.game_message"));
    }
    if (eng::InputField* f = field.get()) SetFieldText(f, EditsList(currentOnly) ? listText : gameText);
  }
};

UserGamesContextOverlay::UserGamesContextOverlay(eng::RectTransform* parent, KolvuDialogInputScope* panelScope_,
                                                 const DialogLayoutMetrics& metrics_, std::function<void()> onHidden_)
    : panelScope(panelScope_), onHidden(std::move(onHidden_)), metrics(metrics_) {
  eng::RectTransform* overlay = kolvu_detail::Stretch(eng::CreateUiObject("ContextOverlay", parent));
  KolvuUgUiStyles::ApplySolidFill(overlay->gameObject()->AddComponent<eng::UiImage>(), KolvuUiTheme::ModalOverlay);
  overlayRoot = overlay;
  overlayGo = overlay->gameObject();
  KolvuDialogInputHub::EnsureExists();
  KolvuDialogInputScope* scope = KolvuDialogInputScope::Attach(overlay);
  scope->SetCancelAction([this] {
    // Moved out first, because Finish hides the overlay and hiding clears the member. Forms other
    // than the confirmation leave it empty, so cancelling them just hides.
    std::function<void()> cancel = std::move(pendingCancel);
    Finish(cancel);
  });
  overlayScope = scope;

  eng::RectTransform* box = eng::CreateUiObject("ContextBox", overlay);
  // Stretches across the full width and sits at half height; with the pivot in the middle, a
  // change of height grows the box equally up and down.
  box->SetAnchorMin({0, 0.5f});
  box->SetAnchorMax({1, 0.5f});
  box->SetPivot({0.5f, 0.5f});
  box->SetOffsetMin({0, 0});
  box->SetOffsetMax({0, 0});
  KolvuUgUiStyles::ApplyPanelBackground(box->gameObject()->AddComponent<eng::UiImage>());
  kolvu_detail::AddColumn(box, metrics.Spacing, eng::TextAnchor::UpperCenter, true);
  boxRt = box;
  boxGo = box->gameObject();
  // Stays inactive until ShowBox; the overlay and its box are built once and reused by the forms.
  overlay->gameObject()->SetActive(false);
}

bool UserGamesContextOverlay::IsVisible() const {
  const eng::GameObject* overlay = overlayGo.get();
  // Asks for activity in the hierarchy, so an overlay inside a hidden panel does not count as
  // visible.
  return overlay && overlay->activeInHierarchy();
}

void UserGamesContextOverlay::SetMetrics(const DialogLayoutMetrics& m) {
  metrics = m;
  // While hidden the metrics are merely stored, since ShowBox sizes the box anyway.
  if (IsVisible()) ApplyBoxSize();
}

void UserGamesContextOverlay::BeginForm() {
  // Drops the previous form's hooks, so a late answer cannot run an action that belonged to it.
  scopeApplier = nullptr;
  pendingYes = nullptr;
  pendingCancel = nullptr;
  if (eng::GameObject* box = boxGo.get()) {
    // Works on a copy of the list, because destroying children may change the original while it is
    // walked.
    const std::vector<eng::GameObject*> children = box->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) eng::Destroy(*it);
  }
  if (KolvuDialogInputScope* scope = overlayScope.get()) {
    // The old form's widgets are being destroyed, so the scope must forget them before the new
    // ones register.
    scope->ClearRegistrations();
    // A form replacing another gets its own first focus.
    scope->Deactivate();
  }
}

void UserGamesContextOverlay::ShowBox() {
  // Return in a field confirms the form, as OK does.
  eng::GameObject* box = boxGo.get();
  // Found by name, so a form that wants Return to confirm must call its button "Ok". The menu and
  // the confirmation have none and skip this.
  if (eng::GameObject* okObject = box ? box->FindChild("Ok") : nullptr) {
    const eng::Handle<eng::Button> ok(okObject->GetComponent<eng::Button>());
    for (eng::InputField* field : box->GetComponentsInChildren<eng::InputField>(true)) {
      // The fields own these subscriptions and the button is held by handle, so neither has to
      // outlive the other.
      field->OwnSubscription(field->onSubmit.Connect([ok](const std::string&) {
        if (eng::Button* button = ok.get()) button->onClick.Emit();
      }));
    }
  }
  if (eng::GameObject* overlay = overlayGo.get()) {
    overlay->SetActive(true);
    // Moved behind its last sibling, which draws it over the rest of the panel.
    overlay->SetSiblingIndex(overlay->parent() ? overlay->parent()->childCount() : 0);
  }
  ApplyBoxSize();
  // Comes last: the forms name their first focus before calling ShowBox, and by now the box is
  // active and sized.
  if (KolvuDialogInputScope* scope = overlayScope.get()) scope->Activate();
}

void UserGamesContextOverlay::ApplyBoxSize() {
  eng::RectTransform* box = boxRt.get();
  if (!box) return;
  Scaffold::ApplyOverlayPanelMetrics(box, metrics);
  // Present only in the confirmation. Its text asks for three label rows, accepts two, and takes
  // up spare height.
  if (eng::GameObject* confirm = box->gameObject()->FindChild("ConfirmText")) {
    auto* layout = confirm->GetOrAddComponent<eng::LayoutElement>();
    layout->SetMinHeight(2 * metrics.LabelRowHeight);
    layout->SetPreferredHeight(3 * metrics.LabelRowHeight);
    layout->SetFlexibleHeight(1);
  }
  box->SetAnchorMin({0, 0.5f});
  box->SetAnchorMax({1, 0.5f});
  box->SetPivot({0.5f, 0.5f});
  box->SetAnchoredPosition({0, 0});
  box->SetSizeDelta({0, box->sizeDelta().y});
  // Rebuilt once so the preferred height is measured with the current width and rows, and again
  // below so the children fit the final height.
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  const float preferred = eng::LayoutUtility::GetPreferredHeight(box);
  const float highest = metrics.HeightLayoutUnits(KolvuUiTheme::DialogContextMenuMaxHeightPercent);
  // At least three buttons high, but the cap is applied last and wins. With a button height of 40
  // and a cap of 600, a preferred 90 gives 120 and a preferred 700 gives 600.
  box->SetSizeWithCurrentAnchors(eng::Axis::Vertical, std::min(std::max(preferred, 3 * metrics.ButtonHeight), highest));
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(box);
}

// Closes without running either answer. The overlay's scope gives up the input before the panel's
// scope takes it back, and onHidden runs last, when the panel is in charge again.
void UserGamesContextOverlay::Hide() {
  pendingYes = nullptr;
  pendingCancel = nullptr;
  if (KolvuDialogInputScope* scope = overlayScope.get()) scope->Deactivate();
  if (eng::GameObject* overlay = overlayGo.get()) overlay->SetActive(false);
  if (KolvuDialogInputScope* scope = panelScope.get()) scope->Activate();
  if (onHidden) onHidden();
}

// Hiding comes first, because the action may open another form, which a later Hide would close.
// Pass a local function and not pendingYes or pendingCancel themselves, since Hide empties those.
void UserGamesContextOverlay::Finish(const std::function<void()>& action) {
  Hide();
  if (action) action();
}

eng::Button* UserGamesContextOverlay::AddButton(std::string name, std::string_view labelKey,
                                                std::function<void()> onClick) {
  return Scaffold::CreateActionButton(boxRt.get(), std::move(name), Text(labelKey), std::move(onClick), metrics,
                                      overlayScope.get());
}

// Hides without calling pendingCancel, which only the confirmation sets, and that form has its own
// "No" button.
void UserGamesContextOverlay::AddCancel() { AddButton("Cancel", "panel.cancel", [this] { Hide(); }); }

eng::UiText* UserGamesContextOverlay::AddLabel(std::string name, std::string_view text, bool centred) {
  eng::UiText* label = Scaffold::CreateLabel(boxRt.get(), std::move(name), metrics, eng::FontStyle::Normal,
                                             centred ? eng::TextAnchor::MiddleCenter : eng::TextAnchor::MiddleLeft);
  label->SetText(text);
  KolvuUgUiStyles::ApplyBodyLabel(label);
  // Plain labels let touches through; the radio labels get theirs switched back on in
  // ForwardLabelTaps.
  label->SetRaycastTarget(false);
  return label;
}

eng::InputField* UserGamesContextOverlay::AddField(std::string name, std::string_view value, int characterLimit) {
  eng::InputField* field = Scaffold::CreateTextFieldRow(boxRt.get(), std::move(name), metrics, overlayScope.get());
  // A limit of 0 leaves the field's own setting alone, as the name fields do.
  if (characterLimit > 0) field->SetCharacterLimit(characterLimit);
  SetFieldText(field, value);
  PutCaretAtEndOnFocus(field);
  return field;
}

void UserGamesContextOverlay::ShowActionMenu(const std::vector<Item>& items, std::function<void(Item)> onItem) {
  BeginForm();
  for (Item item : items) {
    // Each button keeps its own copy of the item and the callback, so the list passed in may go
    // away once the form is up.
    AddButton("Ctx_" + std::string(UserGamesContextMenuRules::Name(item)), UserGamesContextMenuRules::LabelKey(item),
              [this, item, onItem] { Finish([&] { if (onItem) onItem(item); }); });
  }
  AddCancel();
  ShowBox();
}

void UserGamesContextOverlay::ShowNamePrompt(std::string_view title, std::optional<std::string_view> initialValue,
                                             NameCallback onOk) {
  BeginForm();
  AddLabel("PromptTitle", title, true);
  eng::InputField* name = AddField("NameField", initialValue.value_or(""), 0);
  eng::Handle<eng::InputField> nameHandle(name);
  AddButton("Ok", "panel.ok", [this, nameHandle, onOk] {
    // Read before Finish, as the action may replace the form and its fields. The name goes on as
    // typed, even when empty, so the callback must check it.
    const std::string value = nameHandle ? nameHandle->text() : std::string();
    Finish([&] { if (onOk) onOk(value); });
  });
  AddCancel();
  overlayScope->SetFirstFocus(name);
  ShowBox();
}

void UserGamesContextOverlay::ShowNameMsgPrompt(std::string_view title, std::string_view defaultName,
                                                std::string_view defaultMsg, NameMsgCallback onOk) {
  BeginForm();
  AddLabel("PromptTitle", title, true);
  AddLabel("NameLabel", Text("panel.name_label"), false);
  eng::InputField* name = AddField("NameField", defaultName, 0);
  AddLabel("MsgLabel", Text("panel.game_message"), false);
  eng::InputField* msg = AddField("MsgField", defaultMsg, MessageCharacterLimit);
  eng::Handle<eng::InputField> nameHandle(name), msgHandle(msg);
  // Both texts are copied out first, for the same reason as in the name prompt.
  AddButton("Ok", "panel.ok", [this, nameHandle, msgHandle, onOk] {
    const std::string n = nameHandle ? nameHandle->text() : std::string();
    const std::string m = msgHandle ? msgHandle->text() : std::string();
    Finish([&] { if (onOk) onOk(n, m); });
  });
  AddCancel();
  overlayScope->SetFirstFocus(name);
  ShowBox();
}

// The caller must keep the returned pointer for as long as the form is up. The handlers hold it
// weakly, so without an owner the radios would still move but no longer record a choice.
std::shared_ptr<UserGamesContextOverlay::KindRadios> UserGamesContextOverlay::BuildSaveKindRadios(
    const SaveKindUiState& state, GameSaveKind defaultKind) {
  auto radios = std::make_shared<KindRadios>();
  radios->state = state;
  // The default counts only when the option is offered; otherwise the form could not leave the
  // current-game scope.
  radios->currentOnly = state.ShowCurrentGameOnly && state.DefaultCurrentGameOnly;
  radios->selected = FallbackKind(defaultKind, radios->CanSolution(), radios->CanState());
  eng::RectTransform* section =
      Scaffold::CreateVerticalSection(boxRt.get(), "SaveKindSection", metrics, eng::TextAnchor::UpperLeft);
  auto* group = section->gameObject()->AddComponent<eng::ToggleGroup>();
  KolvuDialogInputScope* scope = overlayScope.get();
  radios->task = Scaffold::CreateRadioRow(section, "SaveKindTask", Text("panel.save_kind_task"), group, metrics, scope);
  radios->solution =
      Scaffold::CreateRadioRow(section, "SaveKindSolution", Text("panel.save_kind_solution"), group, metrics, scope);
  radios->stateRow = Scaffold::CreateRadioRow(section, "SaveKindState", Text("panel.save_kind_state"), group, metrics, scope);
  const std::weak_ptr<KindRadios> weak = radios;
  for (auto [row, kind] : {std::pair{radios->task, GameSaveKind::TaskOnly}, std::pair{radios->solution, GameSaveKind::WithSolution},
                           std::pair{radios->stateRow, GameSaveKind::WithState}}) {
    row.Toggle->OwnSubscription(row.Toggle->onValueChanged.Connect([weak, k = kind](bool on) {
      // Picking a radio turns the previous one off as well. Just the "on" event is used, so the
      // order of the two does not matter.
      if (auto r = weak.lock(); r && on) r->selected = k;
    }));
    ForwardLabelTaps(row, true);
  }
  // Needs all three rows, and corrects a default kind that this record does not offer.
  radios->ApplyScope();
  scopeApplier = [weak] {
    if (auto r = weak.lock()) r->ApplyScope();
  };

  if (state.ShowCurrentGameOnly) {
    eng::RectTransform* option =
        Scaffold::CreateVerticalSection(boxRt.get(), "CurrentGameOnlySection", metrics, eng::TextAnchor::UpperLeft);
    auto row = Scaffold::CreateRadioRow(option, "SaveKindCurrentGameOnly", Text("panel.save_kind_current_game_only"),
                                        nullptr, metrics, scope);
    // Set silently, because ApplyScope has already run with the same starting value.
    row.Toggle->SetIsOnWithoutNotify(state.DefaultCurrentGameOnly);
    ForwardLabelTaps(row, false);
    row.Toggle->OwnSubscription(row.Toggle->onValueChanged.Connect([weak](bool on) {
      auto r = weak.lock();
      if (!r) return;
      // The new scope is stored first, since both the radios and the message field read it. The
      // radios are corrected before the message follows.
      r->currentOnly = on;
      r->ApplyScope();
      if (r->onScopeChanged) r->onScopeChanged();
    }));
  }
  return radios;
}

std::shared_ptr<UserGamesContextOverlay::MessageBinding> UserGamesContextOverlay::WireTogglingMessageField(
    const std::shared_ptr<KindRadios>& radios, const SaveKindUiState& state, std::optional<std::string> listMsg,
    std::optional<std::string> gameMsg, eng::UiText* label, eng::InputField* field, bool useScopedLabels) {
  auto binding = std::make_shared<MessageBinding>();
  // With plain labels the scope switch still changes the kinds on offer, but the choice of message
  // is made as if there were no switch.
  binding->showToggle = state.ShowCurrentGameOnly && useScopedLabels;
  binding->useScopedLabels = useScopedLabels;
  binding->listText = listMsg.value_or("");
  binding->gameText = gameMsg.value_or("");
  binding->label = label;
  binding->field = field;
  const std::weak_ptr<KindRadios> weakRadios = radios;
  const std::weak_ptr<MessageBinding> weak = binding;
  // Shared by both handlers below. It answers false once the radios are gone.
  auto currentOnly = [weakRadios] {
    auto r = weakRadios.lock();
    return r && r->currentOnly;
  };
  // Typing goes into the text of the scope in force, so the other text keeps its edit until the
  // scope is switched back.
  field->OwnSubscription(field->onValueChanged.Connect([weak, currentOnly](const std::string& text) {
    auto b = weak.lock();
    if (!b) return;
    (b->EditsList(currentOnly()) ? b->listText : b->gameText) = text;
  }));
  radios->onScopeChanged = [weak, currentOnly] {
    if (auto b = weak.lock()) b->Show(currentOnly());
  };
  // Fills in the label and field, which the forms create empty. The setter is silent, so this does
  // not count as an edit.
  binding->Show(radios->currentOnly);
  return binding;
}

void UserGamesContextOverlay::ShowSaveForm(std::string_view defaultName, std::optional<std::string> listMsg,
                                           std::optional<std::string> gameMsg, const SaveKindUiState& state,
                                           GameSaveKind defaultKind, SaveCallback onOk) {
  BeginForm();
  AddLabel("NameLabel", Text("panel.name_label"), false);
  eng::InputField* name = AddField("NameField", defaultName, 0);
  eng::UiText* msgLabel = AddLabel("MsgLabel", "", false);
  eng::InputField* msg = AddField("MsgField", "", MessageCharacterLimit);
  // Widgets stack in the box in the order they are made, so the radios come below the message.
  // They are also needed for the wiring on the next line.
  auto radios = BuildSaveKindRadios(state, defaultKind);
  auto binding = WireTogglingMessageField(radios, state, std::move(listMsg), std::move(gameMsg), msgLabel, msg, true);
  eng::Handle<eng::InputField> nameHandle(name), msgHandle(msg);
  // The binding is captured although the body does not read it: this copy keeps it alive, and
  // without it the field would stop following the scope switch.
  AddButton("Ok", "panel.ok", [this, nameHandle, msgHandle, radios, binding, onOk] {
    const std::string n = nameHandle ? nameHandle->text() : std::string();
    // Taken from the field, so the callback gets the text of the scope shown; an edit to the other
    // one is dropped.
    const std::string m = msgHandle ? msgHandle->text() : std::string();
    const GameSaveKind kind = radios->selected;
    // False whenever the option is not offered.
    const bool currentOnly = radios->state.ShowCurrentGameOnly && radios->currentOnly;
    Finish([&] { if (onOk) onOk(n, m, kind, currentOnly); });
  });
  AddCancel();
  overlayScope->SetFirstFocus(name);
  ShowBox();
}

void UserGamesContextOverlay::ShowShareForm(std::optional<std::string> listMsg, std::optional<std::string> gameMsg,
                                            const SaveKindUiState& state, GameSaveKind defaultKind, ShareCallback onOk,
                                            bool useScopedLabels) {
  BeginForm();
  eng::UiText* msgLabel = AddLabel("MsgLabel", "", false);
  eng::InputField* msg = AddField("MsgField", "", MessageCharacterLimit);
  auto radios = BuildSaveKindRadios(state, defaultKind);
  auto binding =
      WireTogglingMessageField(radios, state, std::move(listMsg), std::move(gameMsg), msgLabel, msg, useScopedLabels);
  eng::Handle<eng::InputField> msgHandle(msg);
  // Holds the radios and the binding for the life of the button, as in the save form.
  AddButton("Ok", "panel.ok", [this, msgHandle, radios, binding, onOk] {
    const std::string m = msgHandle ? msgHandle->text() : std::string();
    const GameSaveKind kind = radios->selected;
    const bool currentOnly = radios->state.ShowCurrentGameOnly && radios->currentOnly;
    Finish([&] { if (onOk) onOk(m, kind, currentOnly); });
  });
  AddCancel();
  // There is no name field here, so typing starts in the message.
  overlayScope->SetFirstFocus(msg);
  ShowBox();
}

void UserGamesContextOverlay::ShowLoadForm(const SaveKindUiState& state, GameSaveKind defaultKind,
                                           std::function<void(GameSaveKind)> onOk) {
  BeginForm();
  AddLabel("SaveKindTitle", Text("panel.save_kind_header"), true);
  // Works on a copy with the option switched off, so no such row appears and the kinds offered are
  // those of the whole record, even if the state defaults to the current game.
  SaveKindUiState wholeOnly = state;
  wholeOnly.ShowCurrentGameOnly = false;
  auto radios = BuildSaveKindRadios(wholeOnly, defaultKind);
  eng::Button* ok = AddButton("Ok", "panel.ok", [this, radios, onOk] {
    const GameSaveKind kind = radios->selected;
    Finish([&] { if (onOk) onOk(kind); });
  });
  AddCancel();
  // No field to type into: Return takes the kind shown.
  overlayScope->SetFirstFocus(ok);
  ShowBox();
}

void UserGamesContextOverlay::ShowConfirm(std::string_view message, std::function<void()> onYes,
                                          std::function<void()> onCancel) {
  BeginForm();
  eng::UiText* text = Scaffold::CreateLabel(boxRt.get(), "ConfirmText", metrics, eng::FontStyle::Normal,
                                            eng::TextAnchor::UpperLeft);
  text->SetText(message);
  KolvuUgUiStyles::ApplyBodyLabel(text);
  KolvuUgUiStyles::SetWordWrapping(text, true);
  text->SetRaycastTarget(false);
  AddButton("No", "panel.no", [this] {
    // Does the same as the scope's cancel action, so declining by button or by key runs the same
    // callback.
    std::function<void()> cancel = std::move(pendingCancel);
    Finish(cancel);
  });
  AddButton("Yes", "panel.yes", [this] {
    // Moved out because Finish clears the member before it runs the action; this also means that
    // one answer cannot run twice.
    std::function<void()> yes = std::move(pendingYes);
    Finish(yes);
  });
  ShowBox();
  // Stored after BeginForm, which empties both members; set earlier, they would be lost and the
  // buttons would just hide the overlay.
  pendingYes = std::move(onYes);
  pendingCancel = std::move(onCancel);
}

}  // namespace qm
