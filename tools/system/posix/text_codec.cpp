// TextCodec through iconv. Without "//TRANSLIT" or "//IGNORE", iconv stops
// with EILSEQ at a character that the target encoding lacks, as it does at
// input that is no character: neither is ever replaced.
#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "system/text_codec.h"

namespace talvane_cli {
namespace {

class IconvCodec final : public TextCodec {
 public:
  IconvCodec(iconv_t decode, iconv_t encode) : decode_(decode), encode_(encode) {}
  IconvCodec(const IconvCodec&) = delete;
  IconvCodec& operator=(const IconvCodec&) = delete;
  ~IconvCodec() override {
    iconv_close(decode_);
    iconv_close(encode_);
  }

  std::optional<std::size_t> Decode(std::string_view bytes, std::string* utf8) override {
    return Convert(decode_, bytes, utf8);
  }
  std::optional<std::size_t> Encode(std::string_view utf8, std::string* bytes) override {
    return Convert(encode_, utf8, bytes);
  }

 private:
  static std::optional<std::size_t> Convert(iconv_t cd, std::string_view in, std::string* out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
    char* from = const_cast<char*>(in.data());      // iconv's signature; it never writes there
    std::size_t from_left = in.size();
    char chunk[4096];
    while (from_left > 0) {
      char* to = chunk;
      std::size_t to_left = sizeof chunk;
      const std::size_t result = iconv(cd, &from, &from_left, &to, &to_left);
      out->append(chunk, static_cast<std::size_t>(to - chunk));
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      return static_cast<std::size_t>(from - in.data());  // EILSEQ, or EINVAL: cut short at the end
    }
    char* to = chunk;
    std::size_t to_left = sizeof chunk;
    iconv(cd, nullptr, nullptr, &to, &to_left);  // back to the initial state, for stateful encodings
    out->append(chunk, static_cast<std::size_t>(to - chunk));
    return std::nullopt;
  }

  iconv_t decode_;
  iconv_t encode_;
};

}  // namespace

std::unique_ptr<TextCodec> OpenSystemTextCodec(const std::string& name) {
  // iconv_open fails with (iconv_t)-1.
  const auto failed = [](iconv_t codec) { return reinterpret_cast<std::intptr_t>(codec) == -1; };
  auto* const decode = iconv_open("UTF-8", name.c_str());
  if (failed(decode)) return nullptr;
  auto* const encode = iconv_open(name.c_str(), "UTF-8");
  if (failed(encode)) {
    iconv_close(decode);
    return nullptr;
  }
  return std::make_unique<IconvCodec>(decode, encode);
}

}  // namespace talvane_cli
