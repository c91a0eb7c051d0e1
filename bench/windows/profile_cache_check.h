// The first-call figures of the profile API are worth something only if
// each of those calls really reads the file. This check shows it once per
// run, on a small file of its own: a file changed behind the profile API's
// back (its write time put back) is still answered from the cache, and
// after ProfileApi::Forget() the same call reads the new text.
#pragma once

#include <string>

namespace talvane_bench {

enum class CacheFinding {
  kFlushRereads,  // served from the cache, and read again after Forget()
  kNoCacheSeen,   // read again at once: no cache to defeat
  kFlushIgnored,  // still the old text after Forget(): first calls are not first
  kFileTrouble,   // the probe file could not be written or dated
};

// Wine's profile API trusts its cache only for a file last written more
// than about two seconds ago, and reads a newer one again on every call. A
// host's resource file was installed long before, so the benchmark dates
// its fresh files an hour back. False when the time cannot be set.
bool SetWrittenLongAgo(const std::string& path);

// Runs the check with a probe file at `full_path`, which it removes again.
CacheFinding CheckProfileCache(const std::string& full_path);

const char* DescribeCacheFinding(CacheFinding finding);

}  // namespace talvane_bench
