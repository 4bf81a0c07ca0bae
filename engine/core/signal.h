#pragma once

// Events with scoped subscriptions. A Subscription disconnects when it is destroyed; slots may
// disconnect themselves or others, connect new slots, or destroy the signal while it emits.
// Slots connected during an emission are first called by the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
class SignalCore {
 public:
  virtual ~SignalCore() = default;
  virtual void Disconnect(uint64_t id) = 0;
};
}  // namespace detail

class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::SignalCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
  Subscription(Subscription&& other) noexcept : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Disconnect();
      core_ = std::move(other.core_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Disconnect(); }

  void Disconnect() {
    if (auto core = core_.lock()) core->Disconnect(id_);
    core_.reset();
    id_ = 0;
  }
  // True while connected to a signal that still exists.
  bool connected() const { return id_ != 0 && !core_.expired(); }

 private:
  std::weak_ptr<detail::SignalCore> core_;
  uint64_t id_ = 0;
};

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() : core_(std::make_shared<Core>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription Connect(Slot slot) {
    uint64_t id = ++core_->nextId;
    core_->slots.push_back({id, std::move(slot), true});
    return Subscription(core_, id);
  }

  // Calls every slot connected before this call began, in connection order.
  void Emit(Args... args) const {
    std::shared_ptr<Core> core = core_;  // the signal may be destroyed by a slot
    ++core->emitting;
    const size_t count = core->slots.size();
    try {
      for (size_t i = 0; i < count; ++i) {
        if (core->slots[i].live) core->slots[i].fn(args...);
      }
    } catch (...) {
      core->EndEmit();
      throw;
    }
    core->EndEmit();
  }
  void operator()(Args... args) const { Emit(args...); }

  void DisconnectAll() {
    for (auto& slot : core_->slots) slot.live = false;
    core_->Compact();
  }
  int ConnectionCount() const {
    int n = 0;
    for (const auto& slot : core_->slots) n += slot.live ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    uint64_t id;
    Slot fn;
    bool live;
  };
  struct Core final : detail::SignalCore {
    std::vector<Entry> slots;
    uint64_t nextId = 0;
    int emitting = 0;

    void Disconnect(uint64_t id) override {
      for (auto& slot : slots) {
        if (slot.id == id) slot.live = false;
      }
      Compact();
    }
    void EndEmit() {
      --emitting;
      Compact();
    }
    // A slot may be running right now; its callable is released only once no emission is active.
    void Compact() {
      if (emitting > 0) return;
      std::erase_if(slots, [](const Entry& e) { return !e.live; });
    }
  };

  std::shared_ptr<Core> core_;
};

}  // namespace eng
