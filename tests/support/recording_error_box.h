#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ui/error_box.h"

namespace radoz::test {

// An error box that records what it would show instead of showing it, with the number of
// points the main window's series held at that moment (so a test can tell what happened
// before the box).
class RecordingErrorBox final : public ErrorBox {
 public:
  struct Shown {
    QString caption;
    QString text;
    long long seriesCount = -1;  // -1 when there was no main window
  };
  void Show(const QString& caption, const QString& text) override;
  [[nodiscard]] QStringList Texts() const;

  std::vector<Shown> shown;
};

}  // namespace radoz::test
