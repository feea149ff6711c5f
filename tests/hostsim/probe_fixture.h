// A fixture that loads the probe plug-in into a fresh simulated host.
#ifndef HOSTSIM_TESTS_PROBE_FIXTURE_H
#define HOSTSIM_TESTS_PROBE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "hostsim/host.h"

inline constexpr const char kProbePlugin[] = HOSTSIM_PROBE_PLUGIN;

class ProbeTest : public ::testing::Test {
 protected:
  void Load(hostsim::HostConfig config = {}) {
    host = std::make_unique<hostsim::Host>(std::move(config));
    hostsim::LoadResult loaded = host->load(kProbePlugin);
    ASSERT_TRUE(loaded.ok) << loaded.error;
  }
  hostsim::String Text(const std::string &text) { return host->newString(text); }
  // A call that must succeed; its integer result.
  int64_t Integer(hostsim::CallResult r) {
    EXPECT_TRUE(r.ok()) << r.error;
    return r.integer;
  }

  std::unique_ptr<hostsim::Host> host;
};

#endif
