// Without CoreText in the process the plug-in still loads, passes the
// CoreText rows over and types every other value as usual.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/bundle_value_checks.h"

namespace {

TEST(NoCoreText, TheProcessHasNoCoreTextToOffer) {
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "CTFontGetTypeID"), nullptr);
}

class InfoValueRowWithoutCoreTextTest : public ::testing::TestWithParam<InfoValueCase> {};

TEST_P(InfoValueRowWithoutCoreTextTest, PassesCoreTextRowsOver) { CheckInfoValueRow(GetParam(), false); }

INSTANTIATE_TEST_SUITE_P(Rows, InfoValueRowWithoutCoreTextTest, ::testing::ValuesIn(InfoValueCases()),
                         [](const auto &info) { return "Row" + std::to_string(info.param.row); });

}  // namespace
