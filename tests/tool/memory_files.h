// Files by name, held in memory: a file layer for tests that give the tool
// names no file system would take, or want every message whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_layer.h"

namespace talvane_test {

class MemoryFiles final : public talvane::FileLayer {
 public:
  explicit MemoryFiles(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  talvane::LoadStatus Open(const char* path, Handle* file) noexcept override {
    const auto it = files_.find(path);
    if (it == files_.end()) return talvane::LoadStatus::kNotFound;
    open_.push_back(&it->second);
    *file = static_cast<Handle>(open_.size() - 1);
    return talvane::LoadStatus::kOk;
  }
  talvane::LoadStatus Size(Handle file, std::uint64_t* size) noexcept override {
    *size = open_[static_cast<std::size_t>(file)]->size();
    return talvane::LoadStatus::kOk;
  }
  talvane::LoadStatus ReadAll(Handle file, char* into, std::size_t size) noexcept override {
    open_[static_cast<std::size_t>(file)]->copy(into, size);
    return talvane::LoadStatus::kOk;
  }
  void Close(Handle) noexcept override {}

 private:
  std::map<std::string, std::string> files_;
  std::vector<const std::string*> open_;
};

}  // namespace talvane_test
