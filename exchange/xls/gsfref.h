#pragma once

#include <gsf/gsf.h>

#include <mutex>
#include <utility>

namespace kelvora {

// libgsf wants gsf_init() once per process before its first use.
inline void initGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

// Owns one GObject reference.
template <typename T>
class GsfRef {
 public:
  explicit GsfRef(T* object = nullptr) : object_(object) {}
  ~GsfRef() {
    if (object_) g_object_unref(object_);
  }
  GsfRef(GsfRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GsfRef& operator=(GsfRef&& other) noexcept {
    if (this != &other) {
      if (object_) g_object_unref(object_);
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GsfRef(const GsfRef&) = delete;
  GsfRef& operator=(const GsfRef&) = delete;
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

}  // namespace kelvora
