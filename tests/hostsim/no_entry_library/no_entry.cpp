// A loadable library without the plug-in entry point.
extern "C" __attribute__((visibility("default"))) int HostsimNotAnEntryPoint() { return 0; }
