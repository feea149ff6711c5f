// CFStringKQZ arguments made from text, the way the sibling plug-in's own
// constructor would make them: the tool plays that part of host code.
#ifndef KQZ_HOST_STRING_ARGUMENT_H
#define KQZ_HOST_STRING_ARGUMENT_H

#include <hostsim/host.h>

#include <string>

namespace kqzhost {

// A CFStringKQZ holding a string of `utf8`; nil when the host makes none.
hostsim::Object MakeStringArgument(hostsim::Host &host, const std::string &utf8);

}  // namespace kqzhost

#endif
