/*
 * Paints a gradient and a grid of tinted squares near the bottom right corner, placed anew from
 * the widget's current size at each paint.
 */
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>

namespace kelvora::setup {

Artwork::Artwork(QWidget* parent) : QWidget(parent) {}

void Artwork::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, width(), height());
  sky.setColorAt(0.0, QColor(0xf4, 0xf8, 0xff));
  sky.setColorAt(1.0, QColor(0xd6, 0xe6, 0xf7));
  painter.fillRect(rect(), sky);

  // A week of seven days by seven periods, fading into the right edge.
  const int cell = 18;
  // The grid spans 7 * 18 = 126 pixels, so it starts 140 from the right.
  const QRect grid(width() - 7 * cell - 14, height() - 7 * cell - 12, 7 * cell, 7 * cell);
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 7; ++col) {
      const QRect box(grid.left() + col * cell, grid.top() + row * cell, cell - 3, cell - 3);
      // Alpha runs from 18 to 54: row 1, column 2 gives 13 % 7 = 6, hence 54.
      const int alpha = 18 + ((row * 3 + col * 5) % 7) * 6;
      painter.fillRect(box, QColor(0x3a, 0x78, 0xc2, alpha));
    }
  }
  painter.setPen(QPen(QColor(0x3a, 0x78, 0xc2, 90), 2));
  painter.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace kelvora::setup
