// The main window's place on the screens: a first place that suits the
// screen, or the place it had when it was last closed, brought onto the
// screens present; kept in the settings at close.
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

#include "shell/Main.h"
#include "shell/core/WindowPlacement.h"

namespace pictaro {

namespace {

TRect RectOf(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

QRect QRectOf(const TRect& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }

// The free areas of the screens, the primary one first.
std::vector<TRect> Screens() {
  std::vector<TRect> screens;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    screens.push_back(RectOf(primary->availableGeometry()));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen())
      screens.push_back(RectOf(screen->availableGeometry()));
  }
  return screens;
}

}  // namespace

void TMainForm::PlaceWindow() {
  const std::vector<TRect> screens = Screens();
  const auto& kept = FState.WindowPlacement();
  if (!kept) {
    if (!screens.empty())
      setGeometry(QRectOf(FirstPlace(screens.front(), DesignedWidth, DesignedHeight)));
    return;
  }
  const TRect place = PlaceOnScreens(kept->Normal, screens);
  setGeometry(QRectOf(place));
  if (kept->ListWidth > 0) ListView1->setFixedWidth(ListWidthWithin(kept->ListWidth, place.Width));
  if (kept->Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::KeepPlacement() {
  TWindowPlacement placement;
  // A maximised window keeps the place it has when it is restored.
  const bool maximized = isMaximized();
  placement.Normal = RectOf(maximized ? normalGeometry() : geometry());
  if (placement.Normal.Width <= 0 || placement.Normal.Height <= 0)
    placement.Normal = RectOf(geometry());
  placement.Maximized = maximized;
  placement.ListWidth = ListView1->width();
  FState.SetWindowPlacement(placement);
}

}  // namespace pictaro
