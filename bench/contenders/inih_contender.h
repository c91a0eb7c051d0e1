// inih: ini_parse() with a handler that files each entry in an
// unordered_map under the same printed key as ours ("menu_1", section name
// folded), first one kept.
#pragma once

#include <ini.h>

#include <string>
#include <unordered_map>

#include "contenders/contender.h"

namespace talvane_bench {

class InihContender {
 public:
  static constexpr const char* kName = "inih+unordered_map";

  bool Load(const char* path) { return ini_parse(path, &InihContender::OnValue, this) >= 0; }

  int Find(const Query& q, char* buffer, std::uint32_t capacity, const char* default_text) const {
    return FindByPrintedKey(map_, key_, q, buffer, capacity, default_text);
  }

  void Release() { std::unordered_map<std::string, std::string>().swap(map_); }

 private:
  static int OnValue(void* user, const char* section, const char* name, const char* value) {
    auto* self = static_cast<InihContender*>(user);
    std::string key;
    AppendFoldedName(key, section);
    key += '_';
    key += name;
    self->map_.try_emplace(std::move(key), value);
    return 1;
  }

  std::unordered_map<std::string, std::string> map_;
  mutable std::string key_;
};

}  // namespace talvane_bench
