// Record version and module hosts, derived from the host version.
#include "frame/host_version.h"

#include "frame/state.h"

namespace {

struct RecordVersionRow {
  double fromHostVersion;
  int32_t recordVersion;
};

// First row that applies wins; older hosts (and NaN) get the fallback.
constexpr RecordVersionRow kRecordVersions[] = {
    {kHostVersion2013_04, 13},
    {kHostVersion2013_03, 12},
    {kHostVersion2013, 11},
    {kHostVersion2012, 10},
};
constexpr int32_t kOldestRecordVersion = 9;

}  // namespace

double HostVersion() noexcept { return rbversion; }

int32_t RecordVersionFor(double hostVersion) {
  for (const RecordVersionRow &row : kRecordVersions) {
    if (hostVersion >= row.fromHostVersion) return row.recordVersion;
  }
  return kOldestRecordVersion;
}

bool TakesModules(double hostVersion) {
  return hostVersion >= kHostVersion2013 && hostVersion < kHostVersion3000;
}
