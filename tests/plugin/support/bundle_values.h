// One value per row of the information-dictionary typing, with the class the
// plug-in asks for: CoreFoundation types, CoreText types, the root type, one
// type no row knows.
#ifndef KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_VALUES_H
#define KQZ_TESTS_PLUGIN_SUPPORT_BUNDLE_VALUES_H

#include <CoreFoundation/CoreFoundation.h>

#include <ostream>
#include <vector>

struct InfoValueCase {
  int row;                     // the dispatch row that decides
  const char *typeIDFunction;  // the row's identifier function; null for rows 28 and 29
  CFTypeRef (*make)();         // a new value (+1), or null when it cannot be made here
  const char *expectedClass;   // null: the method returns nil
  bool coreText;
};

void PrintTo(const InfoValueCase &c, std::ostream *os);

// Whether the stand-in keeps this object for ever (constants): its retain
// count then says nothing about retains and releases.
bool IsImmortal(CFTypeRef object);

// Rows 1 to 29, in order.
const std::vector<InfoValueCase> &InfoValueCases();

// The identifier functions of rows 1 to 27, in row order.
std::vector<const char *> TypeIDFunctionsInRowOrder();

#endif
