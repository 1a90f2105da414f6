/*
 * Pushes a wait cursor on Qt's override stack and pops it on destruction.
 */
#include "platform/gui/Hourglass.h"

#include <QApplication>
#include <QCursor>

namespace pictaro::gui {

THourglass::THourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

THourglass::~THourglass() { QApplication::restoreOverrideCursor(); }

}  // namespace pictaro::gui
