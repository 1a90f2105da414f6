// TAdImage: the advertising banner. It loads the outside ad library
// "advert.dll", starts it with the program's identifier, its size and options,
// lets it paint into an off-screen bitmap that reaches the screen in one copy,
// forwards clicks to it and shuts it down when it goes. The banner always has one
// of twelve fixed sizes; without a library it shows a dashed placeholder.
//
// The library may call back from a thread of its own. The banner never touches
// itself from such a thread: a repaint request is handed to the main thread as
// a queued repaint, and OnNetworkRequest and OnAdCounted are raised on the main
// thread, at once when the library calls from it and through the main thread's
// queue otherwise, so the library's thread never waits for the main thread.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "ads/AdSizes.h"
#include "ads/AdvertApi.h"
#include "platform/DynamicLibrary.h"

class QMouseEvent;

namespace pictaro {

class TAdImage : public QWidget {
 public:
  using TCallbackEvent = std::function<void(TAdImage* sender)>;
  using TMouseEvent = std::function<void(TAdImage* sender, QMouseEvent* event)>;

  explicit TAdImage(QWidget* parent = nullptr);
  ~TAdImage() override;
  TAdImage(const TAdImage&) = delete;
  TAdImage& operator=(const TAdImage&) = delete;

  // The folder searched for the library before the system's search; the
  // executable's folder unless set (before Loaded or Start).
  const std::string& ProgramFolder() const { return FProgramFolder; }
  void SetProgramFolder(std::string folder) { FProgramFolder = std::move(folder); }

  bool AutoLoad() const { return FAutoLoad; }
  void SetAutoLoad(bool value) { FAutoLoad = value; }
  TAdImageSize Size() const { return FSize; }
  // Stores the size and takes its pixels, keeping left and top.
  void SetSize(TAdImageSize value);
  std::int32_t ProgramID() const { return FProgramID; }
  void SetProgramID(std::int32_t value) { FProgramID = value; }
  TAdOptionSet Options() const { return OptionsOfMask(FOptionMask); }
  void SetOptions(TAdOptionSet value) { FOptionMask = OptionMaskOf(value); }
  std::uint32_t OptionMask() const { return FOptionMask; }
  // Passed to the library at once while it runs; the units are the library's.
  std::int32_t MinimumAdDisplayTime() const { return FMinimumAdDisplayTime; }
  void SetMinimumAdDisplayTime(std::int32_t value);
  std::int32_t BandwidthThrottle() const { return FBandwidthThrottle; }
  void SetBandwidthThrottle(std::int32_t value);
  // Asks the library; false while it has not started. Writing tells a started
  // library; the banner keeps no value of its own.
  bool NetworkIsUp();
  void SetNetworkIsUp(bool value);

  bool Started() const { return FStarted; }
  bool LibraryLoaded() const { return FLibrary.Loaded(); }

  // To be called once the banner's settings are made (the window holding it has
  // been built): starts the library when AutoLoad is set.
  void Loaded();
  // Loads and starts the library; true when it took every setting.
  bool Start();
  // Loads the library once; when it is missing or incomplete, says so and asks
  // the application to end. False without a library.
  bool LoadAdLibrary();

  // Applies the bounds, then snaps to the size they call for.
  void SetBounds(int left, int top, int width, int height);

  TCallbackEvent OnClick;
  TCallbackEvent OnDblClick;  // never raised: each press of a double click is a click
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TCallbackEvent OnNetworkRequest;  // the library asks for the network
  TCallbackEvent OnAdCounted;       // the library has counted an ad as seen

  QSize sizeHint() const override;

 protected:
  // OnClick, then the library's click.
  virtual void Click();
  // Marks the banner for a repaint through the normal paint cycle.
  virtual void Invalidate();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  struct TEntryPoints {
    TAdStartup Startup = nullptr;
    TAdPaint Paint = nullptr;
    TAdOnClick OnClick = nullptr;
    TAdSetCallback SetCallback = nullptr;
    TAdSetCallback SetNetworkCallback = nullptr;
    TAdSetCallback SetAdRecordedCallback = nullptr;
    TAdSetValue SetBandwidthThrottle = nullptr;
    TAdSetValue SetMinimumAdDisplayTime = nullptr;
    TAdIsConnectOkay IsConnectOkay = nullptr;
    TAdUnused RetryConnect = nullptr;
    TAdSetNetworkState SetNetworkState = nullptr;
    TAdUnused SetProxy = nullptr;
    TAdShutdown Shutdown = nullptr;
    TAdUnused DebugTriggerEvent = nullptr;
  };

  class TForeignCallback;

  bool ResolveEntryPoints();
  void PaintPlaceholder();
  void PaintByLibrary();

  // The callbacks handed to the library; userData is the banner.
  static void RepaintCallback(void* userData);
  static void NetworkCallback(void* userData);
  static void AdRecordedCallback(void* userData);
  void RaiseFromLibrary(TCallbackEvent TAdImage::*event);
  void RaiseEvent(TCallbackEvent TAdImage::*event);
  void WaitForCallbacks();

  QImage FBitmap;
  bool FAutoLoad = true;
  TAdImageSize FSize = TAdImageSize::ADS468x60;
  std::int32_t FProgramID = 0;
  std::uint32_t FOptionMask = 0;
  std::int32_t FMinimumAdDisplayTime = 0;
  std::int32_t FBandwidthThrottle = 2147483647;
  TAdContext FAdContext{};
  platform::DynamicLibrary FLibrary;
  bool FStarted = false;
  TEntryPoints FEntry;
  std::uintptr_t FContextCell = 0;

  std::string FProgramFolder;
  bool FPressed = false;  // a left press began inside the banner
  // What the library's other threads may touch: these flags, never the widget.
  std::atomic<int> FCallbacksRunning{0};  // callbacks on other threads, not yet returned
  std::atomic<bool> FCallbacksClosed{false};
  std::atomic<bool> FRepaintQueued{false};
};

}  // namespace pictaro
