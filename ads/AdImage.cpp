#include "ads/AdImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <thread>

#include "platform/Files.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"

namespace pictaro {

namespace {

constexpr const char* AdLibraryName = "advert.dll";

// Only the low 16 bits of a library result count; non-zero is success.
bool Succeeded(std::int32_t result) { return (static_cast<std::uint32_t>(result) & 0xFFFFu) != 0; }

template <typename Function>
bool Resolve(const platform::DynamicLibrary& library, const char* name, Function& entry) {
  entry = reinterpret_cast<Function>(library.Symbol(name));
  return entry != nullptr;
}

}  // namespace

// A callback that arrived on one of the library's threads, counted while it
// runs so that the banner's destruction can wait for it to return. Once the
// banner is going, such a callback does nothing.
class TAdImage::TForeignCallback {
 public:
  explicit TForeignCallback(TAdImage* image) : FImage(image) {
    FImage->FCallbacksRunning.fetch_add(1);
    FOpen = !FImage->FCallbacksClosed.load();
  }
  ~TForeignCallback() { FImage->FCallbacksRunning.fetch_sub(1); }
  TForeignCallback(const TForeignCallback&) = delete;
  TForeignCallback& operator=(const TForeignCallback&) = delete;

  bool Open() const { return FOpen; }

 private:
  TAdImage* const FImage;
  bool FOpen = false;
};

TAdImage::TAdImage(QWidget* parent) : QWidget(parent), FProgramFolder(platform::ExecutableDir()) {
  FAdContext.Words[0] = reinterpret_cast<std::uintptr_t>(&FContextCell);
  FAdContext.Words[1] = 0;
  // The banner paints every pixel of its area, so nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  SetBounds(0, 0, 468, 60);
}

TAdImage::~TAdImage() {
  // From here on nothing the library calls back reaches the banner or its owner.
  FCallbacksClosed.store(true);
  if (FStarted) FEntry.Shutdown(&FAdContext);
  // After "_Shutdown" the library's threads no longer call back; one that was
  // inside a callback has returned before the library's code goes away.
  WaitForCallbacks();
  FLibrary.Unload();
}

void TAdImage::WaitForCallbacks() {
  while (FCallbacksRunning.load() != 0) std::this_thread::yield();
}

void TAdImage::SetSize(TAdImageSize value) {
  FSize = value;
  const TAdPixels pixels = PixelsOf(value);
  setGeometry(x(), y(), pixels.Width, pixels.Height);
}

void TAdImage::SetBounds(int left, int top, int width, int height) {
  move(left, top);
  SetSize(AdImageSizeFor(width, height));
}

QSize TAdImage::sizeHint() const {
  const TAdPixels pixels = PixelsOf(FSize);
  return {pixels.Width, pixels.Height};
}

void TAdImage::resizeEvent(QResizeEvent* event) {
  // Bounds set from outside (a layout, a plain resize) snap like SetBounds.
  if (size() != sizeHint()) SetSize(AdImageSizeFor(width(), height()));
  QWidget::resizeEvent(event);
}

void TAdImage::SetMinimumAdDisplayTime(std::int32_t value) {
  FMinimumAdDisplayTime = value;
  if (FStarted) FEntry.SetMinimumAdDisplayTime(&FAdContext, value);
}

void TAdImage::SetBandwidthThrottle(std::int32_t value) {
  FBandwidthThrottle = value;
  if (FStarted) FEntry.SetBandwidthThrottle(&FAdContext, value);
}

bool TAdImage::NetworkIsUp() {
  if (!FStarted) return false;
  std::int32_t state = 0;
  return Succeeded(FEntry.IsConnectOkay(&FAdContext, &state)) && state != 0;
}

void TAdImage::SetNetworkIsUp(bool value) {
  if (FStarted) FEntry.SetNetworkState(&FAdContext, value ? 0xFFFF : 0);
}

void TAdImage::Loaded() {
  if (FAutoLoad) Start();
}

bool TAdImage::Start() {
  if (!LoadAdLibrary()) return false;
  if (!Succeeded(FEntry.Startup(&FAdContext, FLibrary.Handle(), 0, FProgramID,
                                static_cast<std::uint8_t>(FSize), FOptionMask)))
    return false;
  FStarted = true;
  const bool passed =
      Succeeded(FEntry.SetCallback(&FAdContext, &RepaintCallback, this)) &&
      Succeeded(FEntry.SetNetworkCallback(&FAdContext, &NetworkCallback, this)) &&
      Succeeded(FEntry.SetAdRecordedCallback(&FAdContext, &AdRecordedCallback, this)) &&
      Succeeded(FEntry.SetBandwidthThrottle(&FAdContext, FBandwidthThrottle)) &&
      Succeeded(FEntry.SetMinimumAdDisplayTime(&FAdContext, FMinimumAdDisplayTime));
  repaint();
  return passed;
}

bool TAdImage::LoadAdLibrary() {
  if (FLibrary.Loaded()) return true;
  if (FLibrary.Load(FProgramFolder, AdLibraryName) && ResolveEntryPoints()) return true;
  FLibrary.Unload();
  FEntry = {};
  gui::ShowMessageBox(gui::TMsgDlgType::mtError, "Failed to load ADVERT.DLL.");
  gui::Terminate();
  return false;
}

bool TAdImage::ResolveEntryPoints() {
  return Resolve(FLibrary, "_Startup", FEntry.Startup) &&
         Resolve(FLibrary, "_Paint", FEntry.Paint) &&
         Resolve(FLibrary, "_OnClick", FEntry.OnClick) &&
         Resolve(FLibrary, "_SetCallback", FEntry.SetCallback) &&
         Resolve(FLibrary, "_SetNetworkCallback", FEntry.SetNetworkCallback) &&
         Resolve(FLibrary, "_SetAdRecordedCallback", FEntry.SetAdRecordedCallback) &&
         Resolve(FLibrary, "_SetBandwidthThrottle", FEntry.SetBandwidthThrottle) &&
         Resolve(FLibrary, "_SetMinimumAdDisplayTime", FEntry.SetMinimumAdDisplayTime) &&
         Resolve(FLibrary, "_IsConnectOkay", FEntry.IsConnectOkay) &&
         Resolve(FLibrary, "_RetryConnect", FEntry.RetryConnect) &&
         Resolve(FLibrary, "_SetNetworkState", FEntry.SetNetworkState) &&
         Resolve(FLibrary, "_SetProxy", FEntry.SetProxy) &&
         Resolve(FLibrary, "_Shutdown", FEntry.Shutdown) &&
         Resolve(FLibrary, "_debugTriggerEvent", FEntry.DebugTriggerEvent);
}

void TAdImage::paintEvent(QPaintEvent*) {
  if (FBitmap.size() != size()) {
    FBitmap = QImage(size(), QImage::Format_RGB32);
    FBitmap.fill(palette().color(QPalette::Button));
  }
  if (FLibrary.Loaded())
    PaintByLibrary();
  else
    PaintPlaceholder();
  // The one copy of the finished picture to the screen.
  QPainter(this).drawImage(0, 0, FBitmap);
}

void TAdImage::PaintPlaceholder() {
  QPainter painter(&FBitmap);
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.setBrush(palette().color(QPalette::Button));
  painter.fillRect(FBitmap.rect(), painter.brush());
  painter.drawRect(0, 0, FBitmap.width() - 1, FBitmap.height() - 1);
}

void TAdImage::PaintByLibrary() {
  TAdSurface surface{reinterpret_cast<std::uint32_t*>(FBitmap.bits()), FBitmap.width(),
                     FBitmap.height(), static_cast<std::int32_t>(FBitmap.bytesPerLine())};
  FEntry.Paint(&FAdContext, &surface, 0, 0);
}

void TAdImage::Click() {
  if (auto handler = OnClick) handler(this);
  if (FLibrary.Loaded()) FEntry.OnClick(&FAdContext);
}

void TAdImage::Invalidate() { update(); }

void TAdImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FPressed = true;
  if (auto handler = OnMouseDown) handler(this, event);
}

// The second press of a double click is a press like the first, so a double
// click gives two clicks.
void TAdImage::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TAdImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && FPressed) {
    FPressed = false;
    if (rect().contains(event->position().toPoint())) Click();
  }
  if (auto handler = OnMouseUp) handler(this, event);
}

void TAdImage::mouseMoveEvent(QMouseEvent* event) {
  if (auto handler = OnMouseMove) handler(this, event);
}

void TAdImage::RepaintCallback(void* userData) {
  auto* image = static_cast<TAdImage*>(userData);
  if (QThread::currentThread() == image->thread()) {
    if (!image->FCallbacksClosed.load()) image->Invalidate();
    return;
  }
  TForeignCallback callback(image);
  // One queued repaint answers any number of requests made before it runs.
  if (!callback.Open() || image->FRepaintQueued.exchange(true)) return;
  QMetaObject::invokeMethod(
      image,
      [image] {
        image->FRepaintQueued.store(false);
        image->Invalidate();
      },
      Qt::QueuedConnection);
}

void TAdImage::NetworkCallback(void* userData) {
  static_cast<TAdImage*>(userData)->RaiseFromLibrary(&TAdImage::OnNetworkRequest);
}

void TAdImage::AdRecordedCallback(void* userData) {
  static_cast<TAdImage*>(userData)->RaiseFromLibrary(&TAdImage::OnAdCounted);
}

void TAdImage::RaiseFromLibrary(TCallbackEvent TAdImage::*event) {
  if (QThread::currentThread() == thread()) {
    if (!FCallbacksClosed.load()) RaiseEvent(event);
    return;
  }
  TForeignCallback callback(this);
  if (!callback.Open()) return;
  // Queued: the library's thread never waits for the main thread, which may be
  // inside a call of the library itself. A banner destroyed before the event
  // runs takes the queued event with it.
  QMetaObject::invokeMethod(
      this, [this, event] { RaiseEvent(event); }, Qt::QueuedConnection);
}

void TAdImage::RaiseEvent(TCallbackEvent TAdImage::*event) {
  // A copy: the handler may assign the event anew.
  if (auto handler = this->*event) handler(this);
}

}  // namespace pictaro
