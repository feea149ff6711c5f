// The module that carries the global functions on hosts that take modules.
#ifndef KQZ_PLUGIN_GLOBALS_MODULE_H
#define KQZ_PLUGIN_GLOBALS_MODULE_H

// The six global functions and "Debugging" as the module CFBundleGlobalsKQZ.
void RegisterGlobalsModule();

#endif
