// The value-typing scenario, shared by the executables with and without
// CoreText in the process.
#ifndef KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_VALUE_CHECKS_H
#define KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_VALUE_CHECKS_H

#include "support/bundle_values.h"

// Puts the row's value into a bundle's info dictionary, reads it back through
// GetValueForInfoDictionaryKey and checks class, reference, retains, locks and
// which identifier functions were asked. Without CoreText, its rows are passed
// over: their values come back as CFObjectKQZ and no CoreText function runs.
void CheckInfoValueRow(const InfoValueCase &row, bool coreTextPresent);

#endif
