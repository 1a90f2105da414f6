// Draws the project list's entries with a thin bar under the caption of each
// active project: the share of its downloads that are finished, the failed
// ones among them in a colour of their own at the bar's end.
#pragma once

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace pictaro {

class TProgressDelegate : public QStyledItemDelegate {
 public:
  // The item data that holds the finished share, 0..1; none for inactive entries.
  static constexpr int FinishedRole = Qt::UserRole + 1;
  // The share of the downloads that failed, 0..1, part of the finished share.
  static constexpr int FailedRole = Qt::UserRole + 2;
  static constexpr int BarHeight = 3;

  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, BarHeight + 1);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem above = option;
    above.rect.setBottom(option.rect.bottom() - BarHeight - 1);
    QStyledItemDelegate::paint(painter, above, index);
    const QVariant finished = index.data(FinishedRole);
    if (!finished.isValid()) return;
    const QRect bar(option.rect.left() + 20, option.rect.bottom() - BarHeight,
                    option.rect.width() - 22, BarHeight);
    painter->fillRect(bar, QColor(0xD8, 0xD8, 0xD8));
    const int done = int(bar.width() * finished.toDouble());
    const int failed =
        std::min(done, int(std::ceil(bar.width() * index.data(FailedRole).toDouble())));
    painter->fillRect(QRect(bar.topLeft(), QSize(done - failed, BarHeight)),
                      QColor(0x1F, 0x5F, 0xA8));
    painter->fillRect(QRect(bar.left() + done - failed, bar.top(), failed, BarHeight),
                      QColor(0xC8, 0x32, 0x28));
  }
};

}  // namespace pictaro
