// The application icon, compiled in from its XPM source.
#include "resources.h"

#include "mainicon.xpm"

const char* const* MainIconXpm() { return mainicon_xpm; }
