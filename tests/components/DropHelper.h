// Drops prepared MIME data on a widget the way Qt delivers a drag from another
// program: the drag goes to the widget under the point that accepts drops (the
// point's widget or its nearest parent that does), which gets an enter event
// and at once a move event; the drop follows when the move was accepted,
// otherwise the drag leaves. Nothing is shown and no mouse is needed, so a test
// can drop on any widget, a whole window included.
#pragma once

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace pictaro::test {

struct DropResult {
  QWidget* Receiver = nullptr;  // the widget that got the drag; none when nothing accepts drops
  bool Accepted = false;        // the move before the drop was accepted
  bool Dropped = false;         // the drop was delivered and accepted
  Qt::DropAction Action = Qt::IgnoreAction;  // the action the drop took
};

struct DragOptions {
  Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  Qt::MouseButtons Buttons = Qt::LeftButton;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  bool Drop = true;  // false: the drag leaves again without dropping
};

// The widget that gets a drag at pos (in widget's coordinates).
inline QWidget* DropReceiver(QWidget* widget, QPoint pos) {
  QWidget* receiver = widget->childAt(pos);
  if (receiver == nullptr) receiver = widget;
  while (receiver != nullptr && !receiver->acceptDrops()) {
    receiver = receiver->isWindow() ? nullptr : receiver->parentWidget();
  }
  return receiver;
}

// Drags data over widget at pos (its centre when not given) and drops it there.
inline DropResult DropMimeData(QWidget* widget, const QMimeData& data,
                               std::optional<QPoint> pos = std::nullopt,
                               const DragOptions& options = {}) {
  const QPoint point = pos.value_or(widget->rect().center());
  DropResult result;
  result.Receiver = DropReceiver(widget, point);
  if (result.Receiver == nullptr) return result;
  const QPointF local = result.Receiver->mapFrom(widget, point);

  QDragEnterEvent enter(local.toPoint(), options.Actions, &data, options.Buttons,
                        options.Modifiers);
  QCoreApplication::sendEvent(result.Receiver, &enter);
  if (!enter.isAccepted()) return result;

  QDragMoveEvent move(local.toPoint(), options.Actions, &data, options.Buttons, options.Modifiers);
  move.setDropAction(enter.dropAction());
  move.setAccepted(enter.isAccepted());
  QCoreApplication::sendEvent(result.Receiver, &move);
  result.Accepted = move.isAccepted();

  if (!result.Accepted || !options.Drop) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(result.Receiver, &leave);
    return result;
  }
  QDropEvent drop(local, options.Actions, &data, options.Buttons, options.Modifiers);
  drop.setDropAction(move.dropAction());
  QCoreApplication::sendEvent(result.Receiver, &drop);
  result.Dropped = drop.isAccepted();
  result.Action = drop.dropAction();
  return result;
}

// MIME data of the kinds a drop carries.
inline void SetUriList(QMimeData& data, const QStringList& urls) {
  QList<QUrl> list;
  for (const QString& url : urls) list.append(QUrl(url));
  data.setUrls(list);
}
// A clipboard format of its own name with raw bytes.
inline void SetRawFormat(QMimeData& data, const QString& name, const QByteArray& bytes) {
  data.setData(QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name), bytes);
}

}  // namespace pictaro::test
