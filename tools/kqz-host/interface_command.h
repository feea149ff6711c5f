// `kqz-host interface`: what the plug-in registered with the host, in order.
#ifndef KQZ_HOST_INTERFACE_COMMAND_H
#define KQZ_HOST_INTERFACE_COMMAND_H

#include <hostsim/records.h>

#include <optional>
#include <ostream>
#include <vector>

#include "options.h"
#include "value.h"

namespace kqzhost {

// The JSON document: hostVersion, pluginVersion, registrations, and the
// host's registration errors.
Value InterfaceDocument(const Value &hostVersion, std::optional<int32_t> pluginVersion,
                        const std::vector<hostsim::Registration> &registrations,
                        const std::vector<std::string> &registrationErrors);
// The same document, as aligned lines.
std::string InterfaceText(const Value &document);

int RunInterface(const Options &options, std::ostream &out, std::ostream &err);

}  // namespace kqzhost

#endif
