// The full-screen viewer: a borderless maximised window with one browser pane
// and a Close button near its top right corner; Esc closes it too. The picture
// stands centred on black, scaled down to fit when larger than the screen; the
// key 1 shows it at its own size and back, and the keys of the picture pane
// step through the shown project's pictures here too.
#pragma once

#include <QDialog>

class QPushButton;

namespace pictaro {

class TMainForm;
namespace gui {
class TWebBrowser;
}

class TZoomForm : public QDialog {
 public:
  explicit TZoomForm(TMainForm& mainForm);

  gui::TWebBrowser* Browser() const { return FBrowser; }
  // Shows the viewer maximised until it is closed.
  void ShowModal();

  void FormCreate(TMainForm& mainForm);
  void FormResize();
  void Button1Click();

  QPushButton* Button1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The viewer's keys, before the browser takes them.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForm& FMainForm;
  gui::TWebBrowser* FBrowser = nullptr;
};

}  // namespace pictaro
