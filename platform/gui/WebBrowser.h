// The web browser control of the viewer panes: a widget that fills its parent,
// shows a local page or picture, and asks before it leaves its page. It never
// runs scripts and never fetches anything from the network. Behind this small
// interface the engine can change; CreateWebBrowser picks it.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace pictaro::gui {

class TWebBrowser : public QWidget {
 public:
  ~TWebBrowser() override;

  // Shows a local page or picture: a plain path ("/home/u/PicIdx.htm"), a file
  // address ("file:///home/u/cat.jpg"), or "about:blank" for a blank page. A
  // web address is never fetched: the pane goes blank. The before-navigate
  // event is raised first; a cancelled navigation keeps the current page.
  virtual void Navigate(const std::string& text) = 0;
  // Reads the current page again from disk, keeping the scroll position; no
  // before-navigate event.
  virtual void Refresh() = 0;
  // The page shown, as the before-navigate event reported it: a plain path
  // for a local file, "about:blank", or the address.
  virtual std::string LocationUrl() const = 0;
  // Picture files (plain paths) the control is likely to be asked to show
  // next, most likely first: decoded ahead in the background at the size they
  // would have, so that showing one is immediate. Replaces the earlier wish.
  virtual void Prefetch(const std::vector<std::string>& pictures) = 0;

  // Raised before every navigation, the ones Navigate asks for and link
  // clicks alike, with the target as above; setting cancel to true keeps the
  // current page.
  std::function<void(const std::string& url, bool& cancel)> OnBeforeNavigate;

  // Settings of the control. The pane never shows an address bar, a menu bar
  // or a status bar of its own and never shows a box (there are no scripts);
  // those three and Silent are kept as set. RegisterAsDropTarget false means a
  // file or link dropped on the pane goes to the window under it instead of
  // navigating the pane.
  bool AddressBar() const { return FAddressBar; }
  void SetAddressBar(bool value) { FAddressBar = value; }
  bool MenuBar() const { return FMenuBar; }
  void SetMenuBar(bool value) { FMenuBar = value; }
  bool StatusBar() const { return FStatusBar; }
  void SetStatusBar(bool value) { FStatusBar = value; }
  bool Silent() const { return FSilent; }
  void SetSilent(bool value) { FSilent = value; }
  bool RegisterAsDropTarget() const { return FRegisterAsDropTarget; }
  void SetRegisterAsDropTarget(bool value);

  // How a picture file (not a page) is shown. Off, as the panes have it: at
  // its own size from the top left. On, as the full-screen viewer has it:
  // centred on black and, while FitPictures is on, a picture larger than the
  // control scaled down to fit (at its own size otherwise, with scroll bars
  // when larger).
  bool PictureViewer() const { return FPictureViewer; }
  void SetPictureViewer(bool value);
  bool FitPictures() const { return FFitPictures; }
  void SetFitPictures(bool value);

 protected:
  // Made inside parent and kept filling it.
  explicit TWebBrowser(QWidget* parent);

  // Raises the before-navigate event: true when the navigation may go on.
  bool BeforeNavigate(const std::string& url);
  // The engine's part of RegisterAsDropTarget.
  virtual void DropTargetChanged() = 0;
  // The engine's part of PictureViewer and FitPictures.
  virtual void PictureLayoutChanged() = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FAddressBar = true;
  bool FMenuBar = true;
  bool FStatusBar = true;
  bool FSilent = false;
  bool FRegisterAsDropTarget = true;
  bool FPictureViewer = false;
  bool FFitPictures = true;
};

// The engines the control can be built on.
enum class TBrowserEngine { beTextBrowser };

// A new control inside parent, filling it, owned by parent.
TWebBrowser* CreateWebBrowser(QWidget* parent,
                              TBrowserEngine engine = TBrowserEngine::beTextBrowser);

}  // namespace pictaro::gui
