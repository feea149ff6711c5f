// The typing dispatch on its own: each row's type gives its class, and the
// identifier functions are asked in row order only up to the deciding row.
#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include <string>

#include "bundle/value_typing.h"
#include "support/bundle_values.h"

namespace {

class ValueTypingRowTest : public ::testing::TestWithParam<InfoValueCase> {};

TEST_P(ValueTypingRowTest, TypeGivesTheRowsClass) {
  const InfoValueCase &row = GetParam();
  CFTypeRef value = row.make();
  ASSERT_NE(value, nullptr);
  const CFTypeID typeID = CFGetTypeID(value);
  CFStandInResetCallCounts();
  const char *className = InfoValueClassName(typeID);
  if (row.expectedClass == nullptr) {
    EXPECT_EQ(className, nullptr);
  } else {
    ASSERT_NE(className, nullptr);
    EXPECT_STREQ(className, row.expectedClass);
  }
  const std::vector<const char *> functions = TypeIDFunctionsInRowOrder();
  const size_t decidingRow = row.typeIDFunction == nullptr ? functions.size() : size_t(row.row);
  for (size_t i = 0; i < functions.size(); ++i)
    EXPECT_EQ(CFStandInCallCount(functions[i]), i < decidingRow ? 1 : 0) << functions[i];
  CFRelease(value);
}

INSTANTIATE_TEST_SUITE_P(Rows, ValueTypingRowTest, ::testing::ValuesIn(InfoValueCases()),
                         [](const auto &info) { return "Row" + std::to_string(info.param.row); });

}  // namespace
