// ReadWholeFile: a resource file, whole, in one buffer, with the file
// closed again before it returns, whatever happened.
#pragma once

#include "base/byte_buffer.h"
#include "platform/file_layer.h"
#include "platform/load_status.h"

namespace talvane {

// On kOk, *out holds every byte of the file; otherwise *out is left empty.
LoadStatus ReadWholeFile(const char* path, FileLayer& files, ByteBuffer* out) noexcept;

}  // namespace talvane
