// SimpleIni: CSimpleIniA (section and key names without regard to case),
// loaded with LoadFile and asked with GetValue. Its default keeps the last
// of duplicate keys, where Talvane keeps the first; the files differ only
// in a few such entries, which does not change the timings.
#pragma once

// Narrow text only, so no wide-character converter is needed (Debian ships
// none for the generic one), and the templates compiled here, header-only.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <memory>

#include "contenders/contender.h"

namespace talvane_bench {

class SimpleIniContender {
 public:
  static constexpr const char* kName = "SimpleIni";

  bool Load(const char* path) {
    ini_ = std::make_unique<CSimpleIniA>();
    return ini_->LoadFile(path) >= 0;
  }

  int Find(const Query& q, char* buffer, std::uint32_t capacity, const char* default_text) const {
    const char* value = ini_->GetValue(q.section, q.id_text, nullptr);
    if (value == nullptr) return CopyDefault(default_text, buffer, capacity);
    CopyOut(value, buffer, capacity);
    return 1;
  }

  void Release() { ini_.reset(); }

 private:
  std::unique_ptr<CSimpleIniA> ini_;
};

}  // namespace talvane_bench
