#include "loader/loader.h"

#include <new>
#include <utility>

#include "loader/line_walk.h"
#include "loader/read_file.h"
#include "loader/table_builder.h"

namespace talvane {

LoadStatus LoadStringTable(const char* path, FileLayer& files, std::unique_ptr<StringTable>* out) noexcept {
  out->reset();
  ByteBuffer file;
  if (const LoadStatus read = ReadWholeFile(path, files, &file); read != LoadStatus::kOk) return read;
  try {
    auto table = std::make_unique<StringTable>();
    TableBuilder builder(*table, std::move(file));
    WalkLines(builder.text(), builder);
    builder.Finish();
    *out = std::move(table);
    return LoadStatus::kOk;
  } catch (const std::bad_alloc&) {
    return LoadStatus::kOutOfMemory;
  } catch (...) {
    // Nothing else in a load throws but std::length_error, a container
    // asked for more than it can ever hold: memory, too, in effect.
    return LoadStatus::kOutOfMemory;
  }
}

}  // namespace talvane
