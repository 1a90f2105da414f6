// The main window's widgets with their names, places and sizes: the panels,
// the project list, the splitter, the two panes and the status bar.
#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "ads/AdImage.h"
#include "components/DirWatch.h"
#include "shell/Icons.h"
#include "shell/Main.h"
#include "shell/ProgressDelegate.h"
#include "shell/Splitter.h"

namespace pictaro {

namespace {

// The top panel holds controls placed by hand, not by a layout, so its height must cover them: the
// banner runs from y 5 to 65, and the lower speed buttons end at 3 + 33 + 25 = 61.
constexpr int Panel1Height = 67;
// Wide enough for the right-hand buttons, which end at 38 + 25 = 63. FormResize centres the banner
// in what remains of the top panel, and at the designed width of 544 that is 472 pixels for a
// banner of 468.
constexpr int Panel5Width = 72;
constexpr int ListView1Width = 93;
constexpr int Panel2DesignedWidth = 99;
constexpr int Panel3Width = 4;

// An unlowered panel keeps QFrame's default of no visible frame. The parent owns the result.
QFrame* Panel(QWidget* parent, const char* name, bool lowered) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  if (lowered) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return panel;
}

// The menu only shows the action and does not own it; the owner does. That lets one action appear
// in several menus, as Retryfailed1 does.
QAction* Action(QWidget* owner, QMenu* menu, const char* name, const char* caption) {
  auto* action = new QAction(QString::fromUtf8(caption), owner);
  action->setObjectName(name);
  menu->addAction(action);
  return action;
}

// Left and top are relative to the parent, and the button stays there because no layout manages
// it.
QToolButton* SpeedButton(QWidget* parent, const char* name, int left, int top, const char* hint,
                         TButtonPicture picture) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setGeometry(left, top, 25, 25);
  button->setToolTip(QString::fromUtf8(hint));
  button->setIcon(ButtonIcon(picture));
  button->setIconSize(QSize(18, 18));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// Runs before BuildPanels, which hands FDeleteAction to the project list. The handlers connected
// here use widgets that do not exist yet, which is fine because they run only when an action is
// used.
void TMainForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  connect(Action(this, file, "NewProject1", "Create &new project"), &QAction::triggered, this,
          [this] { NewProject1Click(); });
  connect(Action(this, file, "Sampleproject1", "Create &sample project"), &QAction::triggered, this,
          [this] { Sampleproject1Click(); });
  // Offered for the selected project once failed downloads are seen.
  Retryfailed1 = Action(this, file, "Retryfailed1", "&Retry failed downloads");
  Retryfailed1->setEnabled(false);
  connect(Retryfailed1, &QAction::triggered, this, [this] { Retryfailed1Click(); });
  // Opening the File menu refreshes the enabled states through the popup menu's handler, since
  // Retryfailed1 depends on the project selected at that moment.
  connect(file, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  file->addSeparator();
  connect(Action(this, file, "Exit1", "E&xit"), &QAction::triggered, this,
          [this] { Exit1Click(); });

  QMenu* options = menuBar()->addMenu("&Options");
  ProjectlistMNU = Action(this, options, "ProjectlistMNU", "&Project list");
  ProjectlistMNU->setCheckable(true);
  ProjectlistMNU->setChecked(true);
  // Connected to triggered, not toggled: ProjectlistMNUClick calls setChecked itself, and toggled
  // would call the handler again from within.
  connect(ProjectlistMNU, &QAction::triggered, this, [this] { ProjectlistMNUClick(); });
  connect(Action(this, options, "Viewfullscreen1", "View &full screen"), &QAction::triggered, this,
          [this] { Viewfullscreen1Click(); });
  options->addSeparator();
  connect(Action(this, options, "Configure1", "&Configure..."), &QAction::triggered, this,
          [this] { Configure1Click(); });

  QMenu* help = menuBar()->addMenu("&Help");
  QAction* contents = Action(this, help, "Contents1", "&Contents");
  contents->setShortcut(Qt::Key_F1);
  connect(contents, &QAction::triggered, this, [this] { Contents1Click(); });
  help->addSeparator();
  connect(Action(this, help, "Website1", "&Web site"), &QAction::triggered, this,
          [this] { Website1Click(); });
  connect(Action(this, help, "Feedback1", "&Feedback"), &QAction::triggered, this,
          [this] { Feedback1Click(); });
  connect(Action(this, help, "Emailsupportcenter1", "&Email support"), &QAction::triggered, this,
          [this] { Emailsupportcenter1Click(); });
  help->addSeparator();
  connect(Action(this, help, "About1", "&About..."), &QAction::triggered, this,
          [this] { About1Click(); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  FExploreAction = Action(this, PopupMenu1, "ExploreprojectMNU", "&Explore project");
  connect(FExploreAction, &QAction::triggered, this, [this] { ExploreprojectMNUClick(); });
  FDisableAction = Action(this, PopupMenu1, "Disableproject1", "Dis&able project");
  connect(FDisableAction, &QAction::triggered, this, [this] { Disableproject1Click(); });
  // The same action object as on the File menu, so one setEnabled call serves both places.
  PopupMenu1->addAction(Retryfailed1);
  FDeleteAction = Action(this, PopupMenu1, "Deleteproject1", "&Delete project");
  connect(FDeleteAction, &QAction::triggered, this, [this] { Deleteproject1Click(); });
  FDeleteAction->setShortcut(Qt::Key_Delete);
  // The key works only while a widget holding this action has the focus, so Del pressed in another
  // pane does not delete a project.
  FDeleteAction->setShortcutContext(Qt::WidgetShortcut);
}

// Needs FPanel1, so it follows BuildPanels. The left edge of 0 is provisional: FormResize moves
// the banner sideways and keeps its top at 5.
void TMainForm::BuildAdImage(const std::string& programDir) {
  AdImage1 = new TAdImage(FPanel1);
  AdImage1->setObjectName("AdImage1");
  AdImage1->SetProgramFolder(programDir);
  AdImage1->SetBounds(0, 5, 468, 60);  // below the top line
  AdImage1->SetProgramID(51);
  AdImage1->SetBandwidthThrottle(2147483647);
  AdImage1->SetMinimumAdDisplayTime(0);
  AdImage1->SetOptions({});
  AdImage1->SetAutoLoad(true);
  AdImage1->setCursor(Qt::PointingHandCursor);
  AdImage1->setToolTip("PLEASE click here");
  // Comes last, once the folder, bounds and options above are set.
  AdImage1->Loaded();
}

// Builds the window as a column of top panel, middle row and status bar. FormCreate later puts the
// browsers into FPanel2 and FPanel4, so both must exist by then.
void TMainForm::BuildPanels() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Top: a line along the top edge, the speed buttons and the banner.
  FPanel1 = Panel(client, "Panel1", false);
  FPanel1->setFixedHeight(Panel1Height);
  column->addWidget(FPanel1);
  auto* bevel1 = new QFrame(FPanel1);
  bevel1->setObjectName("Bevel1");
  bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  // Not in a layout, so it does not follow the window's width; it is made very long and the panel
  // clips the excess.
  bevel1->setGeometry(0, 0, 4000, 3);
  FPanel5 = new QWidget(FPanel1);
  FPanel5->setObjectName("Panel5");
  FPanel5->setGeometry(0, 3, Panel5Width, Panel1Height - 3);
  connect(
      SpeedButton(FPanel5, "SpeedButton1", 7, 5, "Create new project", TButtonPicture::NewProject),
      &QToolButton::clicked, this, [this] { NewProject1Click(); });
  connect(
      SpeedButton(FPanel5, "SpeedButton5", 38, 5, "Full-screen view", TButtonPicture::FullScreen),
      &QToolButton::clicked, this, [this] { Viewfullscreen1Click(); });
  connect(SpeedButton(FPanel5, "SpeedButton4", 8, 33, "Change Options", TButtonPicture::Options),
          &QToolButton::clicked, this, [this] { Configure1Click(); });
  SpeedButton3 = SpeedButton(FPanel5, "SpeedButton3", 38, 33, "Show project list",
                             TButtonPicture::ProjectList);
  // Starts checked, like the menu entry, because the list starts visible; ProjectlistMNUClick
  // keeps the three in step.
  SpeedButton3->setCheckable(true);
  SpeedButton3->setChecked(true);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { ProjectlistMNUClick(); });

  // Middle: the project list, the splitter, the index pane, a gap, the picture pane.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The stretch of 1 gives the middle row the height left over by the fixed top panel.
  column->addLayout(row, 1);
  ListView1 = new QListWidget(client);
  ListView1->setObjectName("ListView1");
  ListView1->setViewMode(QListView::ListMode);
  ListView1->setFlow(QListView::TopToBottom);
  // With the top-to-bottom flow, entries that do not fit the height continue in a further column.
  ListView1->setWrapping(true);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setIconSize(QSize(16, 16));
  // Without this policy the list would not emit customContextMenuRequested, which the constructor
  // uses to open PopupMenu1.
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->setFixedWidth(ListView1Width);
  // Makes the list the widget on which the Del shortcut works.
  ListView1->addAction(FDeleteAction);
  // Draws from the FinishedRole and FailedRole values that ShowProgress stores in each item. The
  // view does not own its delegate, so the list is passed as parent to delete it.
  ListView1->setItemDelegate(new TProgressDelegate(ListView1));
  row->addWidget(ListView1);
  FSplitter1 = new TSplitter(client, ListView1);
  FSplitter1->setObjectName("Splitter1");
  row->addWidget(FSplitter1);
  FPanel2 = Panel(client, "Panel2", true);
  // Only a starting width; SetIndexPaneWidth replaces it.
  FPanel2->setFixedWidth(Panel2DesignedWidth);
  row->addWidget(FPanel2);
  QFrame* panel3 = Panel(client, "Panel3", false);
  panel3->setFixedWidth(Panel3Width);
  row->addWidget(panel3);
  FPanel4 = Panel(client, "Panel4", true);
  // The picture pane alone has a stretch factor, so it takes the width gained when the window
  // grows or the project list is hidden.
  row->addWidget(FPanel4, 1);

  // Bottom: the picture count, the start URL of the selected project (and why
  // its start page failed), and the picture shown.
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(true);
  setStatusBar(bar);
  // A reference to each pointer, so the loop fills the member array itself.
  for (QLabel*& panel : FStatusPanels) {
    panel = new QLabel(bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Keeps Qt from interpreting markup in URLs or messages shown here.
    panel->setTextFormat(Qt::PlainText);
  }
  bar->addWidget(FStatusPanels[0]);
  bar->addWidget(FStatusPanels[1], 1);
  // The picture shown, on the right; only there while one is.
  bar->addPermanentWidget(FStatusPanels[2]);
  // SetStatusText shows this panel again when it receives a text that is not empty.
  FStatusPanels[2]->hide();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Milliseconds, so a tick every three seconds. The constructor starts the timer after connecting
  // its handler.
  Timer1->setInterval(3000);
  DirWatch1 = new TDirWatch(this);
  DirWatch1->setObjectName("DirWatch1");
  // Only the folder itself is watched, not those below it. WatchFolder supplies the path and
  // switches the watcher on.
  DirWatch1->SetWatchSubtree(false);
}

}  // namespace pictaro
