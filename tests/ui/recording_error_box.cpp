#include "tests/ui/recording_error_box.h"

namespace radoz::test {

void RecordingErrorBox::Show(const std::string& caption, const std::string& text) {
  shown.push_back({caption, text, seriesCount ? seriesCount() : -1});
}

std::vector<std::string> RecordingErrorBox::Texts() const {
  std::vector<std::string> texts;
  for (const Shown& box : shown) {
    texts.push_back(box.text);
  }
  return texts;
}

}  // namespace radoz::test
