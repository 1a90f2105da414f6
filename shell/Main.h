// The main window: the project list, the thumbnail index pane and the picture
// pane, the menus, the page timer and the directory watcher. It builds its
// widgets and forwards each handler in a few lines to the window-free state
// (TMainState); what the state asks to be shown arrives through TMainView.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jobs/JobQueue.h"
#include "shell/Product.h"
#include "shell/core/MainState.h"
#include "shell/core/MainView.h"

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QTimer;
class QToolButton;

namespace pictaro {

class TAboutBox;
class TAdImage;
class TDirWatch;
class TOptionsDialog;
class TProjDialog;
class TUrlDropTarget;
class TZoomForm;
namespace gui {
class TWebBrowser;
}

// Where the program's files live: its folder (no trailing separator), its
// executable's name, and the folder of its writable files. A copy of the
// program in another folder is a second, independent installation; tests give
// a folder of their own.
struct TProgramPlace {
  // dataDir: where settings, Temp, PicIdx.htm and by default Projects live (the
  // user's own data folder when the program is installed for everyone); Dir
  // when empty.
  TProgramPlace(std::string dir, std::string exeName, std::string dataDir = {})
      : Dir(std::move(dir)),
        ExeName(std::move(exeName)),
        DataDir(dataDir.empty() ? Dir : std::move(dataDir)) {}
  static TProgramPlace OfExecutable();

  std::string Dir;
  std::string ExeName;
  std::string DataDir;
};

class TMainForm : public QMainWindow, public TMainView {
 public:
  // The designed size of the window's inside; a first start opens larger on
  // a larger screen.
  static constexpr int DesignedWidth = 544;  // 552 with the frame
  static constexpr int DesignedHeight = 369;

  explicit TMainForm(const TProgramPlace& place);
  ~TMainForm() override;

  TMainState& State() { return FState; }
  // The download manager's jobs, as the new-project dialog submits them.
  TJobQueue& Jobs() { return FJobs; }
  // Creates a web browser pane filling parent, with the settings every pane has.
  gui::TWebBrowser* CreateBrowser(QWidget* parent);
  // The other forms, created after the main window and shown modally from it.
  struct TForms {
    TOptionsDialog* OptionsDialog = nullptr;
    TZoomForm* ZoomForm = nullptr;
    TProjDialog* ProjDialog = nullptr;
    TAboutBox* AboutBox = nullptr;
  };
  void SetForms(const TForms& forms) { FForms = forms; }
  // The product's web site the Help menu and the sample project use; the
  // build's setting unless a test serves the site elsewhere.
  void SetWebSite(std::string address) { FWebSite = std::move(address); }

  // Shows the window in front of the others, restored when it was minimised
  // (as far as the desktop lets a program do so).
  void BringForward();

  // Handlers.
  void FormCreate();
  void FormClose();
  void FormResize();
  void Timer1Timer();
  void DirWatch1FileNameChanged();
  void ListView1Change();
  void ListView1DblClick();
  void PopupMenu1Popup();
  void ExploreprojectMNUClick();
  void ProjectlistMNUClick();
  void Viewfullscreen1Click();
  void Disableproject1Click();
  void Deleteproject1Click();
  void Retryfailed1Click();
  void NewProject1Click();
  void Sampleproject1Click();
  void UrlDropTarget1UrlDrop(TUrlDropTarget* sender, const std::vector<std::string>& urls);
  void Exit1Click();
  void Configure1Click();
  void Contents1Click();
  void Website1Click();
  void Feedback1Click();
  void Emailsupportcenter1Click();
  void About1Click();

  // The components and panes, as the handlers and tests find them.
  TAdImage* AdImage1 = nullptr;
  TUrlDropTarget* UrlDropTarget1 = nullptr;
  QListWidget* ListView1 = nullptr;
  QTimer* Timer1 = nullptr;
  TDirWatch* DirWatch1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QAction* ProjectlistMNU = nullptr;
  // "&Retry failed downloads", on the File menu and the list's popup menu.
  QAction* Retryfailed1 = nullptr;
  gui::TWebBrowser* IndexBrowser() const { return FIndexBrowser; }
  gui::TWebBrowser* PictureBrowser() const { return FPictureBrowser; }
  std::string StatusText(int panel) const;

  // TMainView.
  void SetIndexPaneWidth(int width) override;
  void Navigate(TPane pane, const std::string& target) override;
  void Prefetch(TPane pane, const std::vector<std::string>& pictures) override;
  void RefreshIndex() override;
  void SetStatusText(int panel, const std::string& text) override;
  TPictureSize PictureSize(const std::string& path) override;
  void WatchFolder(const std::string& folder) override;
  void StopWatching() override;
  std::unique_ptr<TUpdateGuard> Busy() override;
  std::unique_ptr<TUpdateGuard> BeginListUpdate() override;
  void ReportError(const std::string& message) override;
  bool ErrorBoxShowing() const override;
  void EntriesCleared() override;
  void EntryAdded(int index) override;
  void EntryRemoved(int index) override;
  void EntryChanged(int index) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The window's resizes, as its top panel sees them once laid out.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildPanels();
  void BuildAdImage(const std::string& programDir);
  // The window's place: kept from the last run, brought onto the screens
  // present, or a first place on the primary screen; and kept for the next.
  void PlaceWindow();
  void KeepPlacement();
  // After a dialog created a project: its entry selected, so its pictures come
  // into view.
  void ShowCreatedProject();
  // The picture pane's keys step through the shown project's pictures; true
  // when the event was one of them.
  void WatchPictureKeys();
  bool PictureKeyPressed(QObject* watched, QEvent* event);
  TProjectEntry* SelectedEntry();
  void ShowProgress();
  // After a project was created: offers to start the download manager when it
  // is not running.
  void CheckNMRunning();
  bool ExactlyOneSelected() const;

  TNMJobQueue FJobs;
  TMainState FState;
  QFrame* FPanel1 = nullptr;
  QFrame* FPanel2 = nullptr;
  QFrame* FPanel4 = nullptr;
  QWidget* FPanel5 = nullptr;
  QWidget* FSplitter1 = nullptr;
  QLabel* FStatusPanels[3] = {nullptr, nullptr, nullptr};
  QAction* FExploreAction = nullptr;
  QAction* FDisableAction = nullptr;
  QAction* FDeleteAction = nullptr;
  gui::TWebBrowser* FIndexBrowser = nullptr;
  gui::TWebBrowser* FPictureBrowser = nullptr;
  TForms FForms;
  std::string FWebSite = ProductWebSite;
  bool FClosed = false;
};

}  // namespace pictaro
