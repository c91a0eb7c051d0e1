#include "colliding_names.h"

#include <unordered_map>

namespace talvane_test {
namespace {

using namespace unkeyed_name_hash_detail;

// x ^= x >> shift on 64 bits, undone.
constexpr std::uint64_t UndoXorShift(std::uint64_t x, unsigned shift) noexcept {
  std::uint64_t y = x;
  for (unsigned done = shift; done < 64; done += shift) y = x ^ (y >> shift);
  return y;
}

// The inverse of an odd number modulo 2^64, by Newton's iteration (each
// step doubles the bits that are right; the odd number itself has three).
constexpr std::uint64_t InverseOf(std::uint64_t odd) noexcept {
  std::uint64_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
  return inverse;
}

constexpr std::uint64_t Unmix(std::uint64_t h) noexcept { return UndoXorShift(h, 31) * InverseOf(kMultiplier); }

static_assert(InverseOf(kMultiplier) * kMultiplier == 1u);
static_assert(Unmix(Mix(0x0123456789abcdefull)) == 0x0123456789abcdefull);
static_assert(UndoXorShift(0xfedcba9876543210ull ^ (0xfedcba9876543210ull >> 29), 29) == 0xfedcba9876543210ull);

// The state after the last word that Finish turns into `hash`: one of 2^32,
// chosen by the high half of the final product.
constexpr std::uint64_t StateBeforeFinish(std::uint32_t hash, std::uint32_t high) noexcept {
  const std::uint64_t product = (std::uint64_t{high} << 32) | (hash ^ high);
  return UndoXorShift(product * InverseOf(kFinalMultiplier), 29);
}
static_assert(Finish(StateBeforeFinish(0xdeadbeefu, 12345u)) == 0xdeadbeefu);

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

// `size` lower-case letters that spell `number` in base 26, lowest first.
std::string LettersOf(std::uint64_t number, std::size_t size) {
  std::string letters(size, 'a');
  for (char& c : letters) {
    c = kLetters[number % 26];
    number /= 26;
  }
  return letters;
}

std::string BytesOf(std::uint64_t word) {
  std::string bytes(8, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(word & 0xff);
    word >>= 8;
  }
  return bytes;
}

}  // namespace

bool IsPlainSectionName(std::string_view name) noexcept {
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) return false;
  for (const char c : name) {
    if (c == '\0' || c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=' || (c >= 'A' && c <= 'Z')) {
      return false;
    }
  }
  return true;
}

std::string WithUpperCase(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return upper;
}

std::vector<std::string> MakeCollidingNames(std::size_t count, std::uint32_t hash) {
  static_assert(kCollidingNameSize == 16, "the solution below is for two words");
  // Every name ends in the same state before Finish; the last word is
  // whatever takes the first word's state there.
  const std::uint64_t before_last_word = Unmix(StateBeforeFinish(hash, 0x5eed5eedu));
  const std::uint64_t start = Mix(kStart ^ kCollidingNameSize);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::uint64_t i = 0; names.size() < count; ++i) {
    std::string name = LettersOf(i, 8);
    const std::uint64_t after_first_word = Mix(start ^ FoldedWord(name));
    name += BytesOf(before_last_word ^ after_first_word);
    if (IsPlainSectionName(name)) names.push_back(std::move(name));
  }
  return names;
}

std::optional<NamePair> FindNamesSharingHash(const std::function<std::uint32_t(std::string_view)>& hash,
                                             std::size_t max_names) {
  constexpr std::size_t kSize = kCollidingNameSize;
  std::unordered_map<std::uint32_t, std::uint64_t> seen;  // hash value -> the number whose name gave it
  seen.reserve(std::size_t{1} << 18);
  for (std::uint64_t i = 0; i < max_names; ++i) {
    std::string name = LettersOf(i, kSize);
    const auto [at, added] = seen.try_emplace(hash(name), i);
    if (!added) return NamePair{LettersOf(at->second, kSize), std::move(name)};
  }
  return std::nullopt;
}

}  // namespace talvane_test
