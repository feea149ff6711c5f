// `kqz-host inspect`: makes a bundle through the plug-in and asks it every query.
#ifndef KQZ_HOST_INSPECT_COMMAND_H
#define KQZ_HOST_INSPECT_COMMAND_H

#include <ostream>
#include <string>

#include "options.h"
#include "value.h"

namespace kqzhost {

// The inspect document as aligned lines.
std::string InspectText(const Value &document);

int RunInspect(const Options &options, std::ostream &out, std::ostream &err);

}  // namespace kqzhost

#endif
