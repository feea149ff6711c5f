// `kqz-host interface --markdown`: the host programmer's reference, written from
// what the plug-in registers and merged with the hand-written notes.
#ifndef KQZ_HOST_REFERENCE_COMMAND_H
#define KQZ_HOST_REFERENCE_COMMAND_H

#include <hostsim/records.h>

#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "reference_notes.h"

namespace kqzhost {

// What one host received, and its version as the reference names it.
struct ReferenceHost {
  std::string version;
  std::vector<hostsim::Registration> registrations;
};

struct ReferenceOutcome {
  std::string markdown;
  std::string error;  // a member without a note, a note for nothing, an example using an unlisted member
};

// The reference for `host`, with what differs on `other` (a host that takes
// modules when `host` does not, or the reverse).
ReferenceOutcome WriteReference(const ReferenceNotes &notes, const ReferenceHost &host,
                                const ReferenceHost &other);

int RunReference(const Options &options, std::ostream &out, std::ostream &err);

}  // namespace kqzhost

#endif
