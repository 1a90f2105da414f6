// Drops prepared MIME data on a widget the way a drag from another program
// arrives: the window gets an enter event and at once a move event, then the
// drop when the move was accepted, otherwise a leave; Qt hands each to the
// widget under the point that accepts drops (the point's widget or its nearest
// parent that does). No mouse is needed, so a test can drop on any widget of
// any window, a list inside a main window included.
#pragma once

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>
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

// The widget that gets a drag at pos of a window: the widget there or its
// nearest parent that accepts drops.
inline QWidget* DropReceiver(QWidget* window, QPoint pos) {
  QWidget* receiver = window->childAt(pos);
  if (receiver == nullptr) receiver = window;
  while (!receiver->isWindow() && !receiver->acceptDrops()) receiver = receiver->parentWidget();
  return receiver->acceptDrops() ? receiver : nullptr;
}

// Drags data over widget at pos (its centre when not given) and drops it there.
// The events go to the window, as the platform sends them, and Qt hands them
// to the widget under the point; the widget's window is shown first when it is
// not on the screen yet (offscreen is enough).
inline DropResult DropMimeData(QWidget* widget, const QMimeData& data,
                               std::optional<QPoint> pos = std::nullopt,
                               const DragOptions& options = {}) {
  QWidget* top = widget->window();
  if (!top->isVisible()) top->show();
  QWindow* window = top->windowHandle();
  const QPoint point = pos.value_or(widget->rect().center());
  const QPoint inWindow = widget->mapTo(top, point);

  DropResult result;
  result.Receiver = DropReceiver(top, inWindow);

  QDragEnterEvent enter(inWindow, options.Actions, &data, options.Buttons, options.Modifiers);
  QCoreApplication::sendEvent(window, &enter);
  // A move follows at once, taking the enter's answer unless it refused.
  QDragMoveEvent move(inWindow, options.Actions, &data, options.Buttons, options.Modifiers);
  if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction &&
      (options.Actions & enter.dropAction())) {
    move.setDropAction(enter.dropAction());
    move.accept();
  } else {
    move.ignore();
  }
  QCoreApplication::sendEvent(window, &move);
  result.Accepted = move.isAccepted();

  if (!result.Accepted || !options.Drop) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return result;
  }
  QDropEvent drop(QPointF(inWindow), options.Actions, &data, options.Buttons, options.Modifiers);
  QCoreApplication::sendEvent(window, &drop);
  result.Dropped = drop.isAccepted();
  result.Action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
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
