// The keys that step through the shown project's pictures, in the picture
// pane and full screen alike: Left and Page Up the previous, Right and Page
// Down the next, Home the first, End the last; without Shift, Ctrl or Alt.
#pragma once

#include <QKeyEvent>
#include <optional>

#include "shell/core/PictureSteps.h"

namespace pictaro {

inline std::optional<TPictureStep> PictureStepOfKey(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
    return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      return TPictureStep::psPrevious;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
      return TPictureStep::psNext;
    case Qt::Key_Home:
      return TPictureStep::psFirst;
    case Qt::Key_End:
      return TPictureStep::psLast;
    default:
      return std::nullopt;
  }
}

}  // namespace pictaro
