// Loads the plug-in file named on the command line into a simulated host,
// prints the path of the private copy, and waits to be killed: the loading
// test's stand-in for a host process that dies without running its exit code.
#include <unistd.h>

#include <cstdio>

#include "hostsim/host.h"

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  static hostsim::Host host;
  const hostsim::LoadResult loaded = host.load(argv[1]);
  if (!loaded.ok) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    return 1;
  }
  std::printf("%s\n", loaded.copyPath.c_str());
  std::fflush(stdout);
  for (;;) pause();
}
