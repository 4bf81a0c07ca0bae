#pragma once

// Weak references to scene objects and components. A handle reads as null from the moment its
// target is destroyed, even though the target's memory lives on until the end of the frame.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace eng {

namespace detail {
struct LifeToken {
  bool alive = true;
};
}  // namespace detail

// Base of everything a Handle can point at (GameObject, Component).
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // True from the moment Destroy is called on this object (or an ancestor). Its OnDisable and
  // OnDestroy callbacks still see live handles; right after them every handle reads null.
  bool IsDestroyed() const { return destroyed_; }

 protected:
  Object() = default;

 private:
  template <class>
  friend class Handle;
  friend class Scene;

  // Handles share this token; it is made on the first handle so plain objects cost nothing.
  const std::shared_ptr<detail::LifeToken>& Token() const;
  void KillHandles();

  mutable std::shared_ptr<detail::LifeToken> token_;
  bool destroyed_ = false;
  bool handlesDead_ = false;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : ptr_(target) {
    static_assert(std::is_base_of_v<Object, T>, "Handle targets derive from eng::Object");
    if (ptr_) token_ = static_cast<const Object*>(ptr_)->Token();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  // Handles to destroyed targets compare equal to null and to each other.
  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<const detail::LifeToken> token_;
};

inline const std::shared_ptr<detail::LifeToken>& Object::Token() const {
  if (!token_) {
    token_ = std::make_shared<detail::LifeToken>();
    token_->alive = !handlesDead_;
  }
  return token_;
}

inline void Object::KillHandles() {
  handlesDead_ = true;
  if (token_) token_->alive = false;
}

}  // namespace eng
