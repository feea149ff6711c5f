// The --help and --version texts.
#ifndef KQZ_HOST_HELP_TEXT_H
#define KQZ_HOST_HELP_TEXT_H

#include <string>

namespace kqzhost {

std::string HelpText();
std::string VersionText();

}  // namespace kqzhost

#endif
