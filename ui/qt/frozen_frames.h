#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <vector>

namespace radoz {

// For as long as it lives, the user can neither resize, maximise nor minimise the program's
// shown windows or `box`: modality keeps input from them, but not from their frames, which
// belong to the windowing system. Sizes are held and the buttons withdrawn where the window
// manager heeds that; a minimise that comes all the same (some window managers keep the
// button) is undone without reaching the window's handlers. A maximised window keeps its
// maximise button, since a window manager that sees it go would restore the window. Size
// changes that the windowing system imposes still reach the windows. Everything is put back
// at the end.
class FrozenFrames final : public QObject {
 public:
  explicit FrozenFrames(QWidget& box);
  ~FrozenFrames() override;
  FrozenFrames(const FrozenFrames&) = delete;
  FrozenFrames& operator=(const FrozenFrames&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Frozen {
    QPointer<QWidget> window;
    QSize minimum;
    QSize maximum;
    Qt::WindowFlags flags;
  };
  std::vector<Frozen> m_frozen;
};

}  // namespace radoz
