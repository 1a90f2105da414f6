/*
 * Turns Qt's drag events on a registered widget into calls on its drop target, and the effect the
 * target answers into the event's drop action. Registering creates a DropBridge, a child of the
 * widget that the Bridges map finds again for revoking. Within a drag, entering creates the data
 * object, moves and the drop reuse it, and a leave or drop detaches and releases it. The last
 * answer, kept in FEffect, decides whether a drop reaches the target or becomes a DragLeave.
 */
#include "platform/gui/DragDrop.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QPointer>
#include <unordered_map>
#include <utility>

#include "platform/gui/MimeDataObject.h"

namespace pictaro::gui {

using namespace platform;

namespace {

constexpr std::uint32_t AllEffects = DropEffectCopy | DropEffectMove | DropEffectLink;

std::uint32_t KeyState(const QDropEvent* event) {
  const Qt::MouseButtons buttons = event->buttons();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  std::uint32_t state = 0;
  if (buttons & Qt::LeftButton) state |= MkLButton;
  if (buttons & Qt::RightButton) state |= MkRButton;
  if (buttons & Qt::MiddleButton) state |= MkMButton;
  if (modifiers & Qt::ShiftModifier) state |= MkShift;
  if (modifiers & Qt::ControlModifier) state |= MkControl;
  if (modifiers & Qt::AltModifier) state |= MkAlt;
  return state;
}

// Qt's drop actions have the bits of the drop effects.
std::uint32_t Allowed(const QDropEvent* event) {
  return static_cast<std::uint32_t>(event->possibleActions().toInt()) & AllEffects;
}

// The proposed action wins if the effect contains it; otherwise the first of copy, move and link
// that it contains. With move and link answered and copy proposed, the result is move. An empty
// effect gives IgnoreAction.
Qt::DropAction ChosenAction(std::uint32_t effect, Qt::DropAction proposed) {
  if (effect & static_cast<std::uint32_t>(proposed)) return proposed;
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
    if (effect & static_cast<std::uint32_t>(action)) return action;
  }
  return Qt::IgnoreAction;
}

// The registration of one widget: an event filter on it (and on the viewport of
// a scroll area, which receives the drags over its contents).
class DropBridge : public QObject {
 public:
  DropBridge(QWidget* window, std::shared_ptr<IDropTarget> target);
  ~DropBridge() override;
  // Hands the widget back as it was and forgets the registration; the bridge is
  // deleted afterwards.
  void Restore();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes the base class of the enter event, so that Move can pass its own event on when no enter
  // came first.
  void Enter(QDragMoveEvent* event, QWidget* receiver);
  void Move(QDragMoveEvent* event, QWidget* receiver);
  void Leave();
  void Drop(QDropEvent* event, QWidget* receiver);
  // Tells the drag what the target answered.
  void Answer(QDropEvent* event, std::uint32_t effect);
  void EndDrag();

  QWidget* const FWindow;
  // The viewport can go before the window does, hence the guarded pointer. It is declared before
  // FViewportAcceptedDrops, whose initializer reads it.
  QPointer<QWidget> FViewport;
  const bool FWindowAcceptedDrops;
  const bool FViewportAcceptedDrops;
  const std::shared_ptr<IDropTarget> FTarget;
  std::shared_ptr<MimeDataObject> FDataObject;  // of the drag under way, if any
  std::uint32_t FEffect = DropEffectNone;       // the target's last answer
};

// Never destroyed: widgets may outlive the end of main.
std::unordered_map<const QWidget*, DropBridge*>& Bridges() {
  static auto* bridges = new std::unordered_map<const QWidget*, DropBridge*>;
  return *bridges;
}

QWidget* ViewportOf(QWidget* window) {
  auto* area = qobject_cast<QAbstractScrollArea*>(window);
  return area != nullptr ? area->viewport() : nullptr;
}

DropBridge::DropBridge(QWidget* window, std::shared_ptr<IDropTarget> target)
    : QObject(window),
      FWindow(window),
      FViewport(ViewportOf(window)),
      FWindowAcceptedDrops(window->acceptDrops()),
      FViewportAcceptedDrops(FViewport != nullptr && FViewport->acceptDrops()),
      FTarget(std::move(target)) {
  Bridges()[window] = this;
  window->installEventFilter(this);
  window->setAcceptDrops(true);
  if (FViewport != nullptr) {
    FViewport->installEventFilter(this);
    FViewport->setAcceptDrops(true);
  }
}

// Also runs when the widget goes, which deletes its children; the widget is
// then half destroyed and not touched.
DropBridge::~DropBridge() {
  // The target may still hold a reference to the data object, so releasing ours would not be
  // enough.
  if (FDataObject != nullptr) FDataObject->Detach();
  const auto found = Bridges().find(FWindow);
  // After a revoke the widget may be registered again before this bridge is deleted; the entry
  // then belongs to the new bridge and must stay.
  if (found != Bridges().end() && found->second == this) Bridges().erase(found);
}

void DropBridge::Restore() {
  // Done here and not left to the destructor, which runs later: the widget can be registered again
  // at once, and the new bridge then records the original accept settings.
  Bridges().erase(FWindow);
  FWindow->removeEventFilter(this);
  FWindow->setAcceptDrops(FWindowAcceptedDrops);
  if (FViewport != nullptr) {
    FViewport->removeEventFilter(this);
    FViewport->setAcceptDrops(FViewportAcceptedDrops);
  }
}

bool DropBridge::eventFilter(QObject* watched, QEvent* event) {
  // Returning true for the four drag events keeps them from the widget's own handlers; everything
  // else passes through untouched.
  if (watched != FWindow && watched != FViewport) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::DragEnter:
      Enter(static_cast<QDragEnterEvent*>(event), receiver);
      return true;
    case QEvent::DragMove:
      Move(static_cast<QDragMoveEvent*>(event), receiver);
      return true;
    case QEvent::DragLeave:
      Leave();
      event->accept();
      return true;
    case QEvent::Drop:
      Drop(static_cast<QDropEvent*>(event), receiver);
      return true;
    default:
      return false;
  }
}

void DropBridge::Enter(QDragMoveEvent* event, QWidget* receiver) {
  // A drag still open is closed first, so the target gets a DragLeave before the next DragEnter.
  if (FDataObject != nullptr) Leave();
  FDataObject = std::make_shared<MimeDataObject>(event->mimeData());
  std::uint32_t effect = Allowed(event);
  // The position is relative to the widget that got the event, window or viewport, so that one
  // must do the mapping to screen coordinates.
  const QPoint pt = receiver->mapToGlobal(event->position().toPoint());
  // The effect goes in as what the source allows and comes back as the target's answer.
  FTarget->DragEnter(FDataObject, KeyState(event), {pt.x(), pt.y()}, effect);
  Answer(event, effect);
  // A refused enter still lets the moves come, as the target may accept later.
  event->accept();
}

void DropBridge::Move(QDragMoveEvent* event, QWidget* receiver) {
  // Other MIME data than the current object's means a drag whose enter was not seen, so this move
  // serves as the enter.
  if (FDataObject == nullptr || FDataObject->MimeData() != event->mimeData()) {
    Enter(event, receiver);
    // Enter accepts the event even when the target refused; for a move the refusal has to be put
    // back.
    if (FEffect == DropEffectNone) event->ignore();
    return;
  }
  std::uint32_t effect = Allowed(event);
  const QPoint pt = receiver->mapToGlobal(event->position().toPoint());
  FTarget->DragOver(KeyState(event), {pt.x(), pt.y()}, effect);
  Answer(event, effect);
}

void DropBridge::Leave() {
  // Without a drag under way there is nothing to leave, so the target gets no DragLeave without an
  // earlier DragEnter.
  if (FDataObject == nullptr) return;
  FTarget->DragLeave();
  EndDrag();
}

void DropBridge::Drop(QDropEvent* event, QWidget* receiver) {
  if (FDataObject == nullptr || FDataObject->MimeData() != event->mimeData()) {
    // The target must see DragEnter before Drop, so a drop without one gets an enter event built
    // from its own data.
    QDragEnterEvent enter(event->position().toPoint(), event->possibleActions(), event->mimeData(),
                          event->buttons(), event->modifiers());
    Enter(&enter, receiver);
  }
  if (FEffect == DropEffectNone) {
    Leave();
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return;
  }
  const std::shared_ptr<IDataObject> dataObject = FDataObject;
  std::uint32_t effect = Allowed(event);
  const QPoint pt = receiver->mapToGlobal(event->position().toPoint());
  FTarget->Drop(dataObject, KeyState(event), {pt.x(), pt.y()}, effect);
  Answer(event, effect);
  EndDrag();
}

void DropBridge::Answer(QDropEvent* event, std::uint32_t effect) {
  // Limits the answer to what the source offers: if only copy is allowed, an answer of copy and
  // move counts as copy.
  FEffect = effect & Allowed(event);
  const Qt::DropAction action = ChosenAction(FEffect, event->proposedAction());
  event->setDropAction(action);
  event->setAccepted(action != Qt::IgnoreAction);
}

// Needs a drag under way, as the data object is used unchecked.
void DropBridge::EndDrag() {
  FDataObject->Detach();
  FDataObject.reset();
  FEffect = DropEffectNone;
}

}  // namespace

HResult RegisterDragDrop(QWidget* window, std::shared_ptr<IDropTarget> target) {
  if (window == nullptr || target == nullptr) return DragDropEInvalidHwnd;
  // The cast also fails for a plain QCoreApplication, which cannot have widgets.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return CoENotInitialized;
  }
  if (Bridges().contains(window)) return DragDropEAlreadyRegistered;
  // Owned by the window as its child; the constructor enters it in the map.
  new DropBridge(window, std::move(target));
  return SOk;
}

HResult RevokeDragDrop(QWidget* window) {
  if (window == nullptr) return DragDropEInvalidHwnd;
  const auto found = Bridges().find(window);
  if (found == Bridges().end()) return DragDropENotRegistered;
  DropBridge* bridge = found->second;
  bridge->Restore();
  // A drop target may revoke from inside its own drag calls, which run in the
  // bridge: it goes once they have returned.
  bridge->deleteLater();
  return SOk;
}

}  // namespace pictaro::gui
