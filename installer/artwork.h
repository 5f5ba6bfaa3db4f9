#pragma once

#include <QWidget>

namespace kelvora::setup {

// The picture across the top of the installer window: a pale sky with the
// faint grid of a week's timetable. The window's choosers sit on it.
class Artwork : public QWidget {
  Q_OBJECT
 public:
  explicit Artwork(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvora::setup
