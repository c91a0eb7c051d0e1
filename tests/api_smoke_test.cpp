/*
 * Takes one entry through write, load, lookup and release over the C interface.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "talvane.h"

TEST(Smoke, LoadsAndLooksUp) {
  const std::string path = testing::TempDir() + "smoke.txt";
  // The unnamed stream closes here, so the bytes are on disk before the load.
  std::ofstream(path) << "[Menu]\n1=Open\n";
  TalvaneHandle h = InitTalvane(path.c_str());
  ASSERT_NE(h, nullptr);
  char buffer[16];
  EXPECT_EQ(GetResourceString(h, "  MENU ", 1, buffer, sizeof buffer, "?"), 1);
  EXPECT_STREQ(buffer, "Open");
  ReleaseTalvane(h);
  std::remove(path.c_str());
}
