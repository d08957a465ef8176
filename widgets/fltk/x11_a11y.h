// Accessibility on X11, the program's side: it follows the desktop's
// accessibility switch (the status module, x11_a11y_status.h) and, while it
// is on, loads the ATK module (accessible.h), starts it without waiting on
// a bus, hands it the windows' trees, their focus and every key, and works
// the form from the keyboard. With the switch off none of it is loaded.
#pragma once

namespace widgets {

class ErrorBox;
class Form;

namespace accessible {

// The form's first frame is on the screen: the status watch starts (once).
void FirstFrameShown(Form& form);
// The program's own error box, while it is open, is a window of the tree.
void ErrorBoxShown(ErrorBox& box);
void ErrorBoxHidden(ErrorBox& box);
// A form going away leaves the tree; at exit the bridge is stopped first.
void FormClosing(Form& form);
void Shutdown();

}  // namespace accessible

}  // namespace widgets
