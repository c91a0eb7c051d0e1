// Figures as the benchmarks' tables print them.
#pragma once

#include <cstdio>
#include <string>

namespace talvane_bench {

inline std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Three significant figures or so, for times and ratios alike.
inline std::string Short(double v) {
  if (v >= 100) return Fixed(v, 0);
  if (v >= 10) return Fixed(v, 1);
  if (v >= 0.1 || v == 0) return Fixed(v, 2);
  return Fixed(v, 3);
}

}  // namespace talvane_bench
