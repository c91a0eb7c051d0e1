/*
 * Loads into a private table and hands it over only on success, so a half-filled one dies here.
 */
#include "loader/loader.h"

namespace talvane {

LoadStatus LoadStringTable(const char* path, FileLayer& files, std::unique_ptr<StringTable>* out) noexcept {
  out->reset();
  std::unique_ptr<StringTable> table;
  // An allocation that throws would end the process in this noexcept function; here it becomes
  // kOutOfMemory.
  if (const LoadStatus made = RunLoadStep([&] { table = std::make_unique<StringTable>(); }); made != LoadStatus::kOk) {
    return made;
  }
  const LoadStatus loaded = LoadFromFile(path, files, *table, PlainLoad{});
  if (loaded == LoadStatus::kOk) *out = std::move(table);
  return loaded;
}

}  // namespace talvane
