// The loader: a resource file becomes a new StringTable.
//
// Every load goes one way: the file is read whole, a TableBuilder takes the
// buffer over as the table's text store, the line walk files the entries,
// and the builder gives back what holds no text. The library loads with the
// builder alone; the command-line tool wraps the builder in a sink of its
// own, which forwards every line to it and says what it made of each.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/byte_buffer.h"
#include "loader/line_walk.h"
#include "loader/read_file.h"
#include "loader/table_builder.h"
#include "platform/file_layer.h"
#include "platform/load_status.h"
#include "table/string_table.h"

namespace talvane {

// Runs `step` and says what it threw as a load would: memory ran out.
// Nothing in a load throws but std::bad_alloc and std::length_error (a
// container asked for more than it can ever hold: memory, too, in effect).
template <class Step>
LoadStatus RunLoadStep(Step&& step) noexcept {
  try {
    step();
    return LoadStatus::kOk;
  } catch (...) {
    return LoadStatus::kOutOfMemory;
  }
}

// Files every entry of `file` (a whole resource file) in `table`. The walk
// goes to the sink that `make_sink(builder)` returns: the builder itself,
// or a sink that forwards each line to it. On a failure the table may hold
// part of the file.
template <class MakeSink>
LoadStatus LoadFromBuffer(ByteBuffer file, StringTable& table, MakeSink&& make_sink) noexcept {
  return RunLoadStep([&] {
    TableBuilder builder(table, std::move(file));
    auto&& sink = make_sink(builder);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(sink)>, TableBuilder>) builder.DeferDuplicates();
    WalkLines(builder.text(), sink);
    builder.Finish();
  });
}

// As LoadFromBuffer, for the file at `path`.
template <class MakeSink>
LoadStatus LoadFromFile(const char* path, FileLayer& files, StringTable& table, MakeSink&& make_sink) noexcept {
  ByteBuffer file;
  if (const LoadStatus read = ReadWholeFile(path, files, &file); read != LoadStatus::kOk) return read;
  return LoadFromBuffer(std::move(file), table, std::forward<MakeSink>(make_sink));
}

// The builder as its own sink: a plain load.
struct PlainLoad {
  TableBuilder& operator()(TableBuilder& builder) const noexcept { return builder; }
};

// Reads `path` whole through `files`, closes it, and files every entry in a
// new table. On kOk, *out holds the table; on any failure *out is empty and
// nothing taken by the load is kept. Never throws.
LoadStatus LoadStringTable(const char* path, FileLayer& files, std::unique_ptr<StringTable>* out) noexcept;

}  // namespace talvane
