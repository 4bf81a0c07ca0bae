/*
 * Stands in for the panel between the sharing routines and a real presenter. Messages, loaded
 * games and loaded lists are collected in the same vectors whether they come from the presenter's
 * callbacks or from the host's overrides, so a test need not know which route was taken. OpenFor
 * sets up the play field side and should precede checks on messages, as it clears them.
 */
#pragma once

// Test support: the sharing routines' host over the real library presenter, forwarding to it as the
// panel does, recording what reaches the play field and the QR overlay.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/records/library/user_games_presenter_sharing_host.h"
#include "src/records/library/user_games_tree_presenter.h"

namespace qm::testing {

class PresenterSharingHost final : public UserGamesPresenterSharingHost {
 public:
  // The callbacks capture this object, so it must stay in place and alive for as long as the
  // presenter may call them.
  explicit PresenterSharingHost(UserGamesTreePresenter& presenter) : UserGamesPresenterSharingHost(presenter), p(presenter) {
    p.GetNameFieldValue = [this] { return nameField; };
    p.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
    // The question is logged as a message and the action is kept, not run. A test answers yes by
    // calling confirm, and answers no by leaving it alone.
    p.RequestConfirm = [this](const std::string& text, std::function<void()> yes) {
      messages.push_back(text);
      confirm = std::move(yes);
    };
  }

  // Opens the presenter for a play field that serializes to `fieldRecord` (none: cannot save).
  void OpenFor(std::optional<std::string> fieldRecord) {
    // Stored before opening because the save and can-save callbacks both read it. They read it on
    // each call, so a test may replace it later.
    field = std::move(fieldRecord);
    p.Open([this](const Game& game, const std::string& path) { games.emplace_back(game, path); },
           [this](GameSaveKind, std::optional<std::string_view>, bool) { return field; }, std::nullopt, "shared",
           std::nullopt, nullptr, nullptr, [this] { return field.has_value(); },
           [this](const GameList& list, const std::string& path) { lists.emplace_back(list, path); });
    // Drops whatever opening reported, so LastMessage speaks only of what the test does next.
    messages.clear();
  }

  bool IsOpen() const override { return open; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void RequestTreeRefresh() override { ++refreshes; }
  void OnGameLoaded(const Game& game, const std::string& path) override { games.emplace_back(game, path); }
  void OnListLoaded(const GameList& list, const std::string& path) override { lists.emplace_back(list, path); }
  void ShowQrOverlay(std::shared_ptr<eng::Texture2D> texture, const std::string& url) override {
    qrTexture = std::move(texture);
    qrUrl = url;
    ++qrShows;
  }

  std::string LastMessage() const { return messages.empty() ? std::string() : messages.back(); }

  // A reference to the caller's presenter, which must outlive this host.
  UserGamesTreePresenter& p;
  std::optional<std::string> field;
  bool open = true;
  std::string nameField;
  std::vector<std::string> messages;
  std::function<void()> confirm;
  std::vector<std::pair<Game, std::string>> games;
  std::vector<std::pair<GameList, std::string>> lists;
  std::shared_ptr<eng::Texture2D> qrTexture;
  std::string qrUrl;
  int qrShows = 0;
  int refreshes = 0;
};

}  // namespace qm::testing
