// Reads one value of each typing row back through the plug-in (see
// bundle_value_checks.h).
#include "support/bundle_value_checks.h"

#include <CFStandIn/Testing.h>
#include <gtest/gtest.h>

#include "support/bundle_host.h"
#include "support/bundle_tree.h"

// Runs one typing row from end to end: makes the value, puts it into a fresh bundle's info
// dictionary, reads it back through the plug-in and checks what came out. Retain counts are
// compared before the call, after it and once the result is dropped, so the order of the steps
// matters. The reference made by the row is released last.
void CheckInfoValueRow(const InfoValueCase &row, bool coreTextPresent) {
  CFTypeRef value = row.make();
  ASSERT_NE(value, nullptr) << "cannot make the value of row " << row.row;
  BundleTree tree;
  BundleHost host;
  ASSERT_TRUE(host.loaded().ok) << host.loaded().error;
  hostsim::Object bundle = host.makeBundle(tree);
  ASSERT_TRUE(bundle);
  CFStandInBundleSetInfoValue(host.refOf<CFBundleRef>(bundle), CFSTR("ProbeValue"), value);
  const bool counted = !IsImmortal(value);
  // Read after the dictionary was given the value, so a retain it holds is part of the baseline.
  const CFIndex retainsBefore = CFGetRetainCount(value);
  hostsim::Object key = host.wrapString("ProbeValue");
  const std::vector<const char *> functions = TypeIDFunctionsInRowOrder();
  // Setup may ask for type identifiers itself; clearing here leaves the calls of the method below.
  CFStandInResetCallCounts();

  hostsim::CallResult result = host->callMethod(bundle, "GetValueForInfoDictionaryKey", {key});
  ASSERT_TRUE(result.ok()) << result.error;

  const bool passedOver = row.coreText && !coreTextPresent;
  const char *expected = passedOver ? "CFObjectKQZ" : row.expectedClass;
  if (expected == nullptr) {
    EXPECT_FALSE(result.object);
    if (counted) {
      EXPECT_EQ(CFGetRetainCount(value), retainsBefore);
    }
  } else {
    ASSERT_TRUE(result.object);
    EXPECT_EQ(host->className(result.object.get()), expected);
    EXPECT_EQ(host->cfRef(result.object.get()), value);
    EXPECT_EQ(host->pluginLocks(result.object.get()), 0);
    if (counted) {
      EXPECT_EQ(CFGetRetainCount(value), retainsBefore + 1);
    }
  }
  // Rows are asked in order, each once, up to the one that decides.
  const size_t decidingRow = passedOver || row.typeIDFunction == nullptr ? functions.size() : size_t(row.row);
  for (size_t i = 0; i < functions.size(); ++i) {
    // Index 17 is row 18, the first CoreText row.
    const bool coreTextRow = i >= 17;
    const long expectedCalls = (coreTextRow && !coreTextPresent) ? 0 : (i < decidingRow ? 1 : 0);
    EXPECT_EQ(CFStandInCallCount(functions[i]), expectedCalls) << functions[i];
  }

  result = {};
  if (counted) {
    EXPECT_EQ(CFGetRetainCount(value), retainsBefore);
  }
  // Key and bundle go before the audit, which would otherwise find them still alive.
  key.reset();
  bundle.reset();
  hostsim::Audit audit = host->audit();
  EXPECT_TRUE(audit.clean()) << audit.text();
  CFRelease(value);
}
