// The application icon, compiled in from its XPM source.
#include "mainicon.xpm"

#include "resources.h"

const char* const* MainIconXpm() {
  return mainicon_xpm;
}
