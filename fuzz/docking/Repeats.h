#pragma once
// Lets a small input stand for a big layout file: the text between
// "<?repeat N?>" and the next "<?end?>" is written N times (N up to 20000),
// so a few bytes nest zones a thousand levels deep or list ten thousand of
// them, and the fuzzer reaches the format's limits. The expanded text stops
// growing at 4 MB.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrane::fuzzing {

inline std::string ExpandRepeats(std::string_view AText) {
  constexpr std::string_view kOpen = "<?repeat ", kClose = "?>", kEnd = "<?end?>";
  constexpr size_t kMaxCount = 20000, kMaxSize = size_t(4) << 20;
  std::string out;
  size_t at = 0;
  while (at < AText.size()) {
    const size_t open = AText.find(kOpen, at);
    const size_t close = open == std::string_view::npos ? open : AText.find(kClose, open + kOpen.size());
    const size_t end = close == std::string_view::npos ? close : AText.find(kEnd, close + kClose.size());
    if (end == std::string_view::npos) break;
    out.append(AText.substr(at, open - at));
    const std::string count(AText.substr(open + kOpen.size(), close - open - kOpen.size()));
    const size_t n = std::min<size_t>(std::strtoul(count.c_str(), nullptr, 10), kMaxCount);
    const std::string_view body = AText.substr(close + kClose.size(), end - close - kClose.size());
    for (size_t i = 0; i < n && out.size() + body.size() <= kMaxSize; ++i) out.append(body);
    at = end + kEnd.size();
  }
  if (at < AText.size()) out.append(AText.substr(at));
  return out;
}

}  // namespace kestrane::fuzzing
