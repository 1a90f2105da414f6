// Drop targets on Qt widgets. A registered widget accepts drops, and Qt's drag
// events on it (on its viewport too, when it is a scroll area such as a list
// view) become the drop target's calls: enter, move, leave and drop become
// DragEnter, DragOver, DragLeave and Drop, with the dragged MIME data presented
// as a data object (MimeDataObject.h). What the target answers in its effect is
// what the drag source is told; DropEffectNone refuses, and a drag refused at
// its last answer ends with DragLeave instead of Drop. Main thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/Ole.h"

namespace pictaro::gui {

// SOk; DragDropEInvalidHwnd without a widget or target, DragDropEAlreadyRegistered
// when the widget already has a drop target, CoENotInitialized without a Qt
// application for widgets. The registration holds a reference to target and
// ends with the widget at the latest.
platform::HResult RegisterDragDrop(QWidget* window, std::shared_ptr<platform::IDropTarget> target);

// SOk; DragDropEInvalidHwnd without a widget, DragDropENotRegistered when it
// has no drop target. The widget takes drops as before it was registered.
platform::HResult RevokeDragDrop(QWidget* window);

}  // namespace pictaro::gui
