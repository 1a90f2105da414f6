#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "ads/AdImage.h"
#include "components/DirWatch.h"
#include "components/UrlDropTarget.h"
#include "jobs/NMJobs.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/InstallPlace.h"
#include "platform/Shell.h"
#include "platform/gui/Application.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Hourglass.h"
#include "platform/gui/Utf8.h"
#include "platform/gui/WebBrowser.h"
#include "shell/AbtDlg.h"
#include "shell/Icons.h"
#include "shell/OptDlg.h"
#include "shell/Product.h"
#include "shell/ProgressDelegate.h"
#include "shell/ProjDlg.h"
#include "shell/ZoomFrm.h"

namespace pictaro {

namespace {

using gui::Text;

constexpr int StatusPanel0Width = 100;

class HourglassGuard : public TMainView::TUpdateGuard {
  gui::THourglass FHourglass;
};

// Suspends the list's repainting while it lives; nested guards resume at the
// outermost one.
class ListUpdateGuard : public TMainView::TUpdateGuard {
 public:
  explicit ListUpdateGuard(QWidget* list) : FList(list), FWasEnabled(list->updatesEnabled()) {
    FList->setUpdatesEnabled(false);
  }
  ~ListUpdateGuard() override { FList->setUpdatesEnabled(FWasEnabled); }

 private:
  QWidget* FList;
  bool FWasEnabled;
};

}  // namespace

TProgramPlace TProgramPlace::OfExecutable() {
  const platform::InstallPlace place =
      platform::FindInstallPlace(platform::ExecutableDir(), "pictaro");
  return {place.ProgramDir, platform::ExtractFileName(platform::ExecutablePath()), place.DataDir};
}

TMainForm::TMainForm(const TProgramPlace& place)
    : FState(*this, place.Dir, place.ExeName, FJobs, place.DataDir) {
  setObjectName("MainForm");
  setWindowTitle(ProductCaption);
  setWindowIcon(ProgramIconSet());
  BuildMenus();
  BuildPanels();
  // The banner starts its library while the window is being built, before the
  // start-up sequence.
  BuildAdImage(place.Dir);
  FPanel1->installEventFilter(this);
  UrlDropTarget1 = new TUrlDropTarget(this);
  UrlDropTarget1->setObjectName("UrlDropTarget1");
  UrlDropTarget1->SetTarget(ListView1);
  UrlDropTarget1->SetEnabled(true);
  UrlDropTarget1->KnowsHttps = [this] { return FState.ModernWeb(); };
  UrlDropTarget1->OnUrlDrop = [this](TUrlDropTarget* sender, const std::vector<std::string>& urls) {
    UrlDropTarget1UrlDrop(sender, urls);
  };
  resize(DesignedWidth, DesignedHeight);

  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  DirWatch1->OnFileNameChanged = [this](TDirWatch*) { DirWatch1FileNameChanged(); };
  connect(ListView1, &QListWidget::itemSelectionChanged, this, [this] { ListView1Change(); });
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->exec(ListView1->viewport()->mapToGlobal(at));
  });
  // The timer runs from the window's creation on; ticks before start-up has set
  // the folders do nothing.
  Timer1->start();
  FormCreate();
  PlaceWindow();
  WatchPictureKeys();
}

TMainForm::~TMainForm() = default;

gui::TWebBrowser* TMainForm::CreateBrowser(QWidget* parent) {
  gui::TWebBrowser* browser = gui::CreateWebBrowser(parent);
  browser->SetAddressBar(false);
  browser->SetMenuBar(false);
  browser->SetStatusBar(false);
  browser->SetSilent(true);                 // no script error boxes
  browser->SetRegisterAsDropTarget(false);  // nothing dropped on a pane navigates it
  return browser;
}

void TMainForm::BringForward() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TMainForm::FormCreate() {
  // 1. The two panes; without them the program cannot show anything.
  try {
    FIndexBrowser = CreateBrowser(FPanel2);
    FIndexBrowser->OnBeforeNavigate = [this](const std::string& url, bool& cancel) {
      cancel = FState.BeforeIndexNavigate(url);
      // A thumbnail clicked: the picture pane takes the keys that step on.
      if (cancel && FPictureBrowser) FPictureBrowser->setFocus();
    };
    FPictureBrowser = CreateBrowser(FPanel4);
  } catch (...) {
    gui::ShowErrorBox("Internet Explorer 4.0 or higher not found. Program terminated.");
    std::exit(0);
  }
  // The rest of start-up; an error ends the sequence where it happens and is
  // shown.
  try {
    FState.SetUpFolders();
    FState.LoadSettings();
    // A page processed when the program was stopped is finished first; the
    // ticks do it again for anything left.
    try {
      FState.Crawl().RecoverProjects();
    } catch (...) {
      gui::ReportException();
    }
    FState.ShowEmptyIndex();
    try {
      GetNMExePath();
    } catch (...) {
      gui::ReportException();
      gui::Terminate();
    }
    CheckNMRunning();
    if (auto* app = dynamic_cast<gui::TApplication*>(QApplication::instance())) {
      app->OnHelp = [this] { Contents1Click(); };
    }
  } catch (...) {
    gui::ReportException();
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FClosed) {
    FClosed = true;
    FormClose();
  }
  event->accept();
}

void TMainForm::FormClose() {
  // Every step runs whatever the one before did: the program must be able to
  // end, and an error (a settings file that cannot be written) is still shown.
  Timer1->stop();
  DirWatch1->SetActive(false);
  KeepPlacement();
  for (const auto& step : {std::function<void()>([this] { FState.CompleteJobs(); }),
                           std::function<void()>([this] { FState.ClearProjects(); }),
                           std::function<void()>([this] { FState.SaveSettings(); })}) {
    try {
      step();
    } catch (...) {
      gui::ReportException();
    }
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FPanel1 && event->type() == QEvent::Resize) FormResize();
  if (PictureKeyPressed(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FormResize() {
  // The banner stays centred in the part of the top panel right of the buttons.
  AdImage1->move(CenterAdLeft(FPanel1->width(), FPanel5->width(), AdImage1->width()),
                 AdImage1->y());
  AdImage1->repaint();
}

void TMainForm::Timer1Timer() {
  FState.Tick();
  if (FState.Ready() && !gui::ErrorBoxShowing()) ShowProgress();
}

// Each active project's entry shows how far it has come. Only a look: without a
// download manager to ask there is nothing to show, and nothing to report.
void TMainForm::ShowProgress() {
  try {
    GetNMDir();
  } catch (const Exception&) {
    return;  // no download manager installed
  }
  if (!FState.RefreshProgress()) return;
  for (int i = 0; i < ListView1->count(); ++i) {
    const TProjectEntry& entry = FState.Projects().Items(i);
    QListWidgetItem* item = ListView1->item(i);
    if (!entry.Active() || !entry.Proj) {
      item->setData(TProgressDelegate::FinishedRole, QVariant());
      item->setData(TProgressDelegate::FailedRole, QVariant());
      item->setToolTip(QString());
      continue;
    }
    const TProgress progress = FState.Progress().Of(entry);
    item->setData(TProgressDelegate::FinishedRole,
                  progress.Jobs ? double(progress.Finished) / progress.Jobs : 0.0);
    item->setData(TProgressDelegate::FailedRole,
                  progress.Jobs ? double(progress.Failed) / progress.Jobs : 0.0);
    item->setToolTip(Text(TJobProgress::Describe(progress)));
  }
  Retryfailed1->setEnabled(FState.CanRetrySelected());
}

void TMainForm::DirWatch1FileNameChanged() { FState.SetChanged(true); }

TProjectEntry* TMainForm::SelectedEntry() {
  const auto selected = ListView1->selectedItems();
  if (selected.size() != 1) return nullptr;
  return &FState.Projects().Items(ListView1->row(selected.front()));
}

bool TMainForm::ExactlyOneSelected() const { return ListView1->selectedItems().size() == 1; }

void TMainForm::ListView1Change() {
  FState.SelectionChanged(SelectedEntry());
  // The Del key runs Delete project on the selection of the moment.
  PopupMenu1Popup();
}

void TMainForm::ListView1DblClick() {
  if (ExactlyOneSelected()) ExploreprojectMNUClick();
}

void TMainForm::PopupMenu1Popup() {
  const TProjectEntry* selected = SelectedEntry();
  FExploreAction->setEnabled(selected != nullptr);
  FDisableAction->setEnabled(selected != nullptr && selected->Active());
  FDeleteAction->setEnabled(!ListView1->selectedItems().isEmpty());
  Retryfailed1->setEnabled(FState.CanRetrySelected());
}

void TMainForm::ExploreprojectMNUClick() {
  platform::ShellOpen(FState.ProjDir() + FState.CurrProject());
}

void TMainForm::ProjectlistMNUClick() {
  // The menu entry and the button toggle themselves when used; both then follow
  // the list's new state, whichever of them (or a direct call) asked.
  const bool shown = ListView1->isHidden();
  ProjectlistMNU->setChecked(shown);
  SpeedButton3->setChecked(shown);
  ListView1->setVisible(shown);
  FSplitter1->setVisible(shown);
}

void TMainForm::Viewfullscreen1Click() {
  const std::string shown = FState.PictureFile();
  FState.ShowFile(shown, TPane::FullScreen);
  if (FForms.ZoomForm) FForms.ZoomForm->ShowModal();
  // Stepped on full screen: the picture pane shows where the steps ended.
  if (FState.PictureFile() != shown) FState.ShowPicture(FState.PictureFile());
}

void TMainForm::Disableproject1Click() {
  if (gui::Confirm("Disable this project?")) FState.DisableSelected();
}

void TMainForm::Deleteproject1Click() {
  if (!FState.Selected()) return;
  if (!gui::Confirm("Delete this project?")) return;
  FState.DeleteSelected();
  // The panes follow the entry the list selects now, if any.
  ListView1Change();
}

void TMainForm::Retryfailed1Click() {
  if (FState.RetrySelected() == 0) return;
  ShowProgress();
  CheckNMRunning();
}

void TMainForm::CheckNMRunning() {
  if (GetNMStatus() == TNMStatus::nmRunning) return;
  if (gui::Confirm("Net Morvane is not running. Start it now?")) StartNM();
}

void TMainForm::NewProject1Click() {
  if (!FForms.ProjDialog) return;
  FForms.ProjDialog->SetDefaults();
  if (FForms.ProjDialog->exec() != QDialog::Accepted) return;
  ShowCreatedProject();
  CheckNMRunning();
}

void TMainForm::Sampleproject1Click() {
  if (!FForms.ProjDialog) return;
  FForms.ProjDialog->SetSampleProject(FWebSite + "/sample.html");
  if (FForms.ProjDialog->exec() != QDialog::Accepted) return;
  ShowCreatedProject();
  CheckNMRunning();
}

void TMainForm::UrlDropTarget1UrlDrop(TUrlDropTarget*, const std::vector<std::string>& urls) {
  if (urls.empty() || !FForms.ProjDialog) return;
  FForms.ProjDialog->SetDefaults();
  FForms.ProjDialog->SetStartPage(urls.front());
  if (FForms.ProjDialog->exec() == QDialog::Accepted) ShowCreatedProject();
}

void TMainForm::ShowCreatedProject() {
  const int row = FState.Projects().IndexOf(FState.Projects().Find(FState.CreatedProject()));
  if (row >= 0) ListView1->setCurrentRow(row);
}

void TMainForm::Exit1Click() { close(); }

void TMainForm::Configure1Click() {
  if (FForms.OptionsDialog) FForms.OptionsDialog->exec();
}

// A help page, web page or mail program that cannot be opened is reported in
// the error box, naming what could not be opened.
void TMainForm::Contents1Click() { gui::OpenForUser(FState.HelpFile()); }

void TMainForm::Website1Click() { gui::OpenForUser(FWebSite); }

void TMainForm::Feedback1Click() { gui::OpenForUser(FWebSite + "/Pictaro/guestbk.html"); }

void TMainForm::Emailsupportcenter1Click() {
  gui::OpenForUser(std::string("mailto:") + SupportEmail +
                   "?subject=" + windowTitle().toStdString() + " support request");
}

void TMainForm::About1Click() {
  if (FForms.AboutBox) FForms.AboutBox->exec();
}

std::string TMainForm::StatusText(int panel) const {
  return FStatusPanels[panel]->text().toStdString();
}

void TMainForm::SetIndexPaneWidth(int width) { FPanel2->setFixedWidth(std::max(0, width)); }

void TMainForm::Navigate(TPane pane, const std::string& target) {
  gui::TWebBrowser* browser = pane == TPane::Index     ? FIndexBrowser
                              : pane == TPane::Picture ? FPictureBrowser
                              : FForms.ZoomForm        ? FForms.ZoomForm->Browser()
                                                       : nullptr;
  if (!browser) return;
  try {
    browser->Navigate(target);
  } catch (...) {
  }
}

void TMainForm::Prefetch(TPane pane, const std::vector<std::string>& pictures) {
  gui::TWebBrowser* browser = pane == TPane::Picture ? FPictureBrowser
                              : pane == TPane::FullScreen && FForms.ZoomForm
                                  ? FForms.ZoomForm->Browser()
                                  : nullptr;
  if (browser) browser->Prefetch(pictures);
}

void TMainForm::RefreshIndex() {
  if (FIndexBrowser) FIndexBrowser->Refresh();
}

void TMainForm::SetStatusText(int panel, const std::string& text) {
  QLabel* label = FStatusPanels[panel];
  label->setText(Text(text));
  if (panel == 2) label->setVisible(!text.empty());
  // The picture count's panel is 100 wide, and wider when its text needs it.
  if (panel == 0) {
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 10;
    label->setFixedWidth(std::max(StatusPanel0Width, needed));
  }
}

void TMainForm::WatchFolder(const std::string& folder) {
  DirWatch1->SetActive(false);
  DirWatch1->SetPathName(folder);
  DirWatch1->SetActive(true);
}

void TMainForm::StopWatching() { DirWatch1->SetActive(false); }

std::unique_ptr<TMainView::TUpdateGuard> TMainForm::Busy() {
  return std::make_unique<HourglassGuard>();
}

std::unique_ptr<TMainView::TUpdateGuard> TMainForm::BeginListUpdate() {
  return std::make_unique<ListUpdateGuard>(ListView1);
}

void TMainForm::ReportError(const std::string& message) { gui::ShowErrorBox(message); }

bool TMainForm::ErrorBoxShowing() const { return gui::ErrorBoxShowing(); }

// The list's own selection signals stay quiet while the model changes under
// it: the entry a row stands for may be gone already. The commands that change
// the list follow its selection afterwards.
void TMainForm::EntriesCleared() {
  const QSignalBlocker quiet(ListView1);
  ListView1->clear();
}

void TMainForm::EntryAdded(int index) {
  const TProjectEntry& entry = FState.Projects().Items(index);
  auto* item = new QListWidgetItem(ProjectIcon(entry.ImageIndex), Text(entry.Caption));
  ListView1->insertItem(index, item);
}

void TMainForm::EntryRemoved(int index) {
  const QSignalBlocker quiet(ListView1);
  delete ListView1->takeItem(index);
}

void TMainForm::EntryChanged(int index) {
  ListView1->item(index)->setIcon(ProjectIcon(FState.Projects().Items(index).ImageIndex));
}

}  // namespace pictaro
