// FileSource: the bytes of one file a command reads, as often as it needs
// them: a path through the file layer, or "-", standard input, which is
// read once and kept; and the one way a command loads them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/byte_buffer.h"
#include "loader/loader.h"
#include "platform/file_layer.h"
#include "platform/load_status.h"

namespace talvane_cli {

class FileSource {
 public:
  // `in` serves "-"; null means there is no standard input to read.
  FileSource(std::string argument, talvane::FileLayer& files, std::FILE* in)
      : argument_(std::move(argument)), files_(files), in_(in) {}

  // How diagnostics name it: the path, or "<stdin>".
  std::string_view name() const noexcept { return is_stdin() ? std::string_view("<stdin>") : argument_; }
  const std::string& argument() const noexcept { return argument_; }

  // A fresh copy of every byte, for one load.
  talvane::LoadStatus Read(talvane::ByteBuffer* out);

  // Reads a fresh copy and loads it into `table` through the library's one
  // load path, with the sink that `make_sink` makes around the builder
  // (talvane::PlainLoad for none). The sink may read the whole file as
  // the builder holds it before the walk: builder.text().
  template <class MakeSink>
  talvane::LoadStatus Load(talvane::StringTable& table, MakeSink&& make_sink) {
    talvane::ByteBuffer bytes;
    if (const auto status = Read(&bytes); status != talvane::LoadStatus::kOk) return status;
    return talvane::LoadFromBuffer(std::move(bytes), table, std::forward<MakeSink>(make_sink));
  }

 private:
  bool is_stdin() const noexcept { return argument_.size() == 1 && argument_[0] == '-'; }

  std::string argument_;
  talvane::FileLayer& files_;
  std::FILE* in_;
  bool read_ = false;
  std::string kept_;  // standard input, once read
};

}  // namespace talvane_cli
