// The parts of the application object both back ends share: the title and
// full-stop rules, and the error box for any error that escapes a command.
#include "application.h"

#include <exception>

#include "utf8.h"

namespace widgets {

namespace {

// Lower case for the scripts a school's file names are written in: Latin,
// Latin-1, Greek and Cyrillic. Code points outside those stay as they are.
char32_t ToLower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

}  // namespace

std::string TitleFromFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    char32_t cp = 0;
    const std::size_t len = Utf8Decode(name, i, cp);
    if (len == 0) {
      out += name[i++];  // a stray byte is kept as it stands
      continue;
    }
    if (i == 0) {
      out.append(name, 0, len);
    } else {
      Utf8Append(ToLower(cp), out);
    }
    i += len;
  }
  return out;
}

Application& Application::Instance() {
  static Application app;
  return app;
}

std::string WithFullStop(const std::string& message) {
  // Compare as unsigned bytes: the last byte of a UTF-8 character is >= 0x80.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    return message + ".";
  }
  return message;
}

bool RunCommand(const std::function<void()>& command) {
  std::string message;
  try {
    command();
    return true;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  Application& app = Application::Instance();
  // Counted while it shows: nothing a reader or the keyboard asks of the
  // window runs meanwhile.
  struct Open {
    explicit Open(int& count) : n(count) { ++n; }
    ~Open() { --n; }
    int& n;
  } open(app.error_boxes_open_);
  app.ShowError(message);
  return false;
}

}  // namespace widgets
