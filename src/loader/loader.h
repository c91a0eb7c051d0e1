// The loader: a resource file becomes a new StringTable.
#pragma once

#include <memory>

#include "loader/file_layer.h"
#include "loader/load_status.h"
#include "table/string_table.h"

namespace talvane {

// Reads `path` whole through `files`, closes it, and files every entry in a
// new table. On kOk, *out holds the table; on any failure *out is empty and
// nothing taken by the load is kept. Never throws.
LoadStatus LoadStringTable(const char* path, FileLayer& files, std::unique_ptr<StringTable>* out) noexcept;

}  // namespace talvane
