// The parts of the application object both back ends share: the title and
// full-stop rules, and the error box for any error that escapes a command.
#include "application.h"

#include <exception>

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

// Length of the valid UTF-8 sequence at s[i], with its code point; 0 if the
// byte there starts no valid sequence.
std::size_t DecodeAt(const std::string& s, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? c : c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  return len;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string TitleFromFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    char32_t cp = 0;
    const std::size_t len = DecodeAt(name, i, cp);
    if (len == 0) {
      out += name[i++];  // a stray byte is kept as it stands
      continue;
    }
    if (i == 0) {
      out.append(name, 0, len);
    } else {
      Encode(ToLower(cp), out);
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

void RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    Application::Instance().ShowError(e.what());
  } catch (...) {
    Application::Instance().ShowError("Unknown error");
  }
}

}  // namespace widgets
