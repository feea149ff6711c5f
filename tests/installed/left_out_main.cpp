// The test executables' main on an installed CoreFoundation: GoogleTest's own,
// with the tests that need the stand-in's seams filtered out, in listing as in
// running (KQZ_LEFT_OUT_TESTS: GoogleTest patterns joined by ':').
#include <gtest/gtest.h>

#include <string>

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string leftOut = KQZ_LEFT_OUT_TESTS;
  if (!leftOut.empty()) {
    std::string filter = GTEST_FLAG_GET(filter);
    // A filter is "positive-negative"; the first '-' starts the negative part.
    filter += (filter.find('-') == std::string::npos ? "-" : ":") + leftOut;
    GTEST_FLAG_SET(filter, filter);
  }
  return RUN_ALL_TESTS();
}
