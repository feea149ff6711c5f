// A loadable library without REALPluginMain, for the tool's "not a plug-in" error.
extern "C" __attribute__((visibility("default"))) int KqzToolTestNotAPlugin() { return 0; }
