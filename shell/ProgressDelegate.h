// Draws the project list's entries with a thin bar under the caption of each
// active project: the share of its downloads that are finished.
#pragma once

#include <QPainter>
#include <QStyledItemDelegate>

namespace pictaro {

class TProgressDelegate : public QStyledItemDelegate {
 public:
  // The item data that holds the finished share, 0..1; none for inactive entries.
  static constexpr int FinishedRole = Qt::UserRole + 1;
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
    painter->fillRect(
        QRect(bar.topLeft(), QSize(int(bar.width() * finished.toDouble()), BarHeight)),
        QColor(0x1F, 0x5F, 0xA8));
  }
};

}  // namespace pictaro
