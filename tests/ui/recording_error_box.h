#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/error_box.h"

namespace radoz::test {

// An error box that records what it would show instead of showing it.
class RecordingErrorBox final : public ErrorBox {
 public:
  struct Shown {
    std::string caption;
    std::string text;
    long long seriesCount = -1;  // what `seriesCount` gave as the box showed; -1 without it
  };
  void Show(const std::string& caption, const std::string& text) override;
  [[nodiscard]] std::vector<std::string> Texts() const;

  // Asked as each box shows, so that a test can tell what happened before the box: the
  // number of points the main window's series holds.
  std::function<long long()> seriesCount;
  std::vector<Shown> shown;
};

}  // namespace radoz::test
