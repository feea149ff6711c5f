// Process-wide state of the frame, written once during REALPluginMain.
#include "frame/state.h"

REALResolver gResolver = nullptr;
double rbversion = 0.0;
int32_t CurrentREALControlVersion = 0;
const char *gpartname = nullptr;
REALmoduleDefinition *NewModule = nullptr;
