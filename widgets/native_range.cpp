// Cutting control bounds to what a window system can address.
#include "native_range.h"

#include <algorithm>

namespace widgets {

NativeSpan CutToNativeRange(std::int64_t start, std::int64_t extent) {
  const std::int64_t end = start + std::max<std::int64_t>(extent, 0);
  const std::int64_t a = std::clamp<std::int64_t>(start, -kNativeLimit, kNativeLimit);
  const std::int64_t b = std::clamp<std::int64_t>(end, -kNativeLimit, kNativeLimit);
  return {static_cast<int>(a), static_cast<int>(b - a)};
}

}  // namespace widgets
