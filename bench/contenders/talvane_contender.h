// Talvane, through its exported functions.
#pragma once

#include "contenders/contender.h"
#include "talvane.h"

namespace talvane_bench {

class TalvaneContender {
 public:
  static constexpr const char* kName = "talvane";
  bool Load(const char* path) {
    handle_ = InitTalvane(path);
    return handle_ != nullptr;
  }
  // Any query with a section and an id: the Linux benchmark's and the
  // Windows one's.
  template <class AnyQuery>
  int Find(const AnyQuery& q, char* buffer, std::uint32_t capacity, const char* default_text) const {
    return GetResourceString(handle_, q.section, q.id, buffer, capacity, default_text);
  }
  void Release() {
    ReleaseTalvane(handle_);
    handle_ = nullptr;
  }

 private:
  TalvaneHandle handle_ = nullptr;
};

}  // namespace talvane_bench
