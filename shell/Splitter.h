// A splitter bar that resizes the control on its left, as far as one pixel
// (the left column of the main window: the project list).
#pragma once

#include <QMouseEvent>
#include <QWidget>

namespace pictaro {

class TSplitter : public QWidget {
 public:
  TSplitter(QWidget* parent, QWidget* control) : QWidget(parent), FControl(control) {
    setFixedWidth(5);
    setCursor(Qt::SplitHCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    FStartX = event->globalPosition().x();
    FStartWidth = FControl->width();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int room = parentWidget()->width() - (width() + parentWidget()->width() / 4);
    const int wanted = FStartWidth + static_cast<int>(event->globalPosition().x() - FStartX);
    FControl->setFixedWidth(std::clamp(wanted, 1, std::max(1, room)));
  }

 private:
  QWidget* FControl;
  qreal FStartX = 0;
  int FStartWidth = 0;
};

}  // namespace pictaro
