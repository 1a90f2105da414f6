// The hourglass cursor for a long loop, restored however the loop ends.
#pragma once

namespace pictaro::gui {

class THourglass {
 public:
  THourglass();
  ~THourglass();
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};

}  // namespace pictaro::gui
