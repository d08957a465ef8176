// Wrapping a message into lines and shortening it in the middle.
#include "message_fit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "utf8.h"

namespace widgets {

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";  // "…"

struct Wrapped {
  std::vector<std::string> lines;
  int width = 0;
  bool fits = true;
};

// Greedy wrapping; gives up as soon as more than `max_lines` lines are needed.
Wrapped Wrap(const std::string& text, const CharAdvances& widths, int max_width, int max_lines) {
  Wrapped out;
  std::string line;
  int line_w = 0;
  bool started = false;  // the line holds at least one (maybe empty) word
  const auto push = [&] {
    out.lines.push_back(line);
    out.width = std::max(out.width, line_w);
    line.clear();
    line_w = 0;
    started = false;
    if (static_cast<int>(out.lines.size()) > max_lines) out.fits = false;
    return out.fits;
  };
  const auto width_of = [&](std::size_t from, std::size_t to) {
    return static_cast<int>(widths.Sum(text, from, to));
  };
  std::size_t i = 0;
  while (true) {
    // One word: up to the next space, line break or the end.
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const int word_w = width_of(i, end);
    const int space_w = started ? widths.Of(" ", 0, 1) : 0;
    if (started && line_w + space_w + word_w <= max_width) {
      line += ' ';
      line.append(text, i, end - i);
      line_w += space_w + word_w;
    } else {
      if (started && !push()) return out;
      if (word_w <= max_width) {
        line.assign(text, i, end - i);
        line_w = word_w;
      } else {
        // A word wider than a line is broken between characters.
        for (std::size_t k = i; k < end;) {
          const std::size_t n = Utf8CharLength(text, k);
          const int w = widths.Of(text, k, n);
          if (!line.empty() && line_w + w > max_width && !push()) return out;
          line.append(text, k, n);
          line_w += w;
          k += n;
        }
      }
      started = true;
    }
    if (end >= text.size()) break;
    if (text[end] == '\n' && !push()) return out;
    i = end + 1;
  }
  push();
  return out;
}

FittedMessage Fitted(Wrapped wrapped, bool shortened) {
  FittedMessage out;
  out.lines = std::move(wrapped.lines);
  out.width = wrapped.width;
  out.shortened = shortened;
  return out;
}

}  // namespace

FittedMessage FitMessage(const TextMetrics& metrics, const FontSpec& font,
                         const std::string& message, int max_width, int max_lines) {
  max_lines = std::max(max_lines, 1);
  const CharAdvances& widths = metrics.Advances(font);
  Wrapped whole = Wrap(message, widths, max_width, max_lines);
  if (whole.fits) return Fitted(std::move(whole), false);

  // The parts that may lose their middle, the quoted one first.
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  const std::size_t q1 = message.find('\'');
  const std::size_t q2 = message.rfind('\'');
  if (q1 != std::string::npos && q2 > q1 + 1) parts.emplace_back(q1 + 1, q2);
  parts.emplace_back(0, message.size());

  for (const auto& [from, to] : parts) {
    std::vector<std::size_t> starts;  // of the part's characters, and its end
    int narrowest = max_width;
    for (std::size_t i = from; i < to; i += Utf8CharLength(message, i)) {
      starts.push_back(i);
      narrowest = std::min(narrowest, widths.Of(message, i, Utf8CharLength(message, i)));
    }
    starts.push_back(to);
    const std::size_t count = starts.size() - 1;
    // Keeps k characters of the part: the larger half from its beginning.
    const auto candidate = [&](std::size_t k) {
      const std::size_t head = (k + 1) / 2, tail = k / 2;
      std::string text(message, 0, starts[head]);
      text += kEllipsis;
      text.append(message, starts[count - tail], std::string::npos);
      return text;
    };
    if (!Wrap(candidate(0), widths, max_width, max_lines).fits) continue;
    // No more characters than the lines could hold even at the narrowest.
    std::size_t lo = 0, hi = count == 0 ? 0 : count - 1;
    if (narrowest > 0) {
      const std::int64_t room = std::int64_t{max_lines} * (max_width / narrowest + 1);
      hi = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(hi), room));
    }
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo + 1) / 2;
      if (Wrap(candidate(mid), widths, max_width, max_lines).fits) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    return Fitted(Wrap(candidate(lo), widths, max_width, max_lines), true);
  }

  // Not even "…" fits as asked: show what the first lines hold.
  Wrapped cut = Wrap(kEllipsis, widths, max_width, max_lines);
  cut.lines.resize(std::min<std::size_t>(cut.lines.size(), max_lines));
  return Fitted(std::move(cut), true);
}

}  // namespace widgets
