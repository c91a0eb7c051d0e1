// The exported functions: the wall between the host and the library.
//
// Nothing crosses it but handles and 0/1 results: no exception, no message,
// no error code. A handle is the address of its StringTable.
#include "talvane.h"

#include <memory>

#include "api/copy_text.h"
#include "api/host_lookup.h"
#include "loader/loader.h"
#include "table/string_table.h"

namespace {

TalvaneHandle ToHandle(talvane::StringTable* table) noexcept { return reinterpret_cast<TalvaneHandle>(table); }
const talvane::StringTable* FromHandle(TalvaneHandle handle) noexcept {
  return reinterpret_cast<const talvane::StringTable*>(handle);
}

}  // namespace

extern "C" TALVANE_API TalvaneHandle TALVANE_CALL InitTalvane(const char* path) {
  if (path == nullptr) return nullptr;
  std::unique_ptr<talvane::StringTable> table;
  if (talvane::LoadStringTable(path, talvane::SystemFileLayer(), &table) != talvane::LoadStatus::kOk) return nullptr;
  return ToHandle(table.release());
}

extern "C" TALVANE_API int32_t TALVANE_CALL GetResourceString(TalvaneHandle handle, const char* section, uint32_t id,
                                                              char* buffer, uint32_t capacity,
                                                              const char* default_text) {
  if (handle == nullptr || section == nullptr) return 0;
  if (const char* text = talvane::FindForHost(*FromHandle(handle), section, id)) {
    talvane::CopyStoredText(text, buffer, capacity);
    return 1;
  }
  if (default_text != nullptr) talvane::CopyCString(default_text, buffer, capacity);
  return 0;
}

extern "C" TALVANE_API void TALVANE_CALL ReleaseTalvane(TalvaneHandle handle) {
  delete reinterpret_cast<talvane::StringTable*>(handle);
}
