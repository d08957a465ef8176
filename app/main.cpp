// The main program of fractadd and fractsub; the build fixes the operation.
#include "application.h"
#include "exercise.h"
#include "form1.h"

#if defined(FRACTIONS_SUBTRACTION)
constexpr exercise::Operation kOperation = exercise::Operation::Subtraction;
constexpr const char* kProgram = "fractsub";
#else
constexpr exercise::Operation kOperation = exercise::Operation::Addition;
constexpr const char* kProgram = "fractadd";
#endif

// The command line is not read: nothing is handed to the toolkit either.
int main() {
  widgets::Application& app = widgets::Application::Instance();
  if (!app.Initialize(kProgram)) return 1;

  exercise::ClockRandomSource random;
  exercise::Exercise drill(kOperation, random);
  window::TForm1 form(drill, widgets::ScreenTextMetrics());
  app.SetMainForm(&form);
  form.ShowMain();
  return app.Run();
}
