/*
 * Shows a modal folder chooser and turns the item picked into a result and a display name.
 * TFolderTree hides from the dialog whether its tree shows the file system, through a filtering
 * proxy, or a single virtual item. Button presses go through Command, where the caller's filter
 * may take them first; a move in the tree goes through SelectionChanged to the callback. What OK
 * picks is stored in the dialog, and BrowseForFolder reads it once the dialog's own loop has
 * ended.
 */
#include "platform/gui/BrowseDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include "platform/Files.h"
#include "platform/gui/Utf8.h"

namespace pictaro::gui {

namespace {

std::function<void(TBrowseDialog&)> openHook;

// Special folders by the shell's numbers: a folder of this system, or a virtual
// folder's name.
struct SpecialFolder {
  int Id;
  std::optional<QStandardPaths::StandardLocation> Location;
  const char* Below;  // a folder below the location, or the root's path
  const char* VirtualName;
};

// A row with a VirtualName gives a name and no path. The others join Location and Below: row 7
// gives the "autostart" folder below the configuration folder, while row 17 has no location, so
// its path is Below alone, "/".
constexpr SpecialFolder SpecialFolders[] = {
    {0, QStandardPaths::DesktopLocation, nullptr, nullptr},
    {2, QStandardPaths::ApplicationsLocation, nullptr, nullptr},
    {3, std::nullopt, nullptr, "Control Panel"},
    {4, std::nullopt, nullptr, "Printers"},
    {5, QStandardPaths::DocumentsLocation, nullptr, nullptr},
    {7, QStandardPaths::GenericConfigLocation, "autostart", nullptr},
    {10, std::nullopt, nullptr, "Recycle Bin"},
    {11, QStandardPaths::ApplicationsLocation, nullptr, nullptr},
    {16, QStandardPaths::DesktopLocation, nullptr, nullptr},
    {17, std::nullopt, "/", nullptr},
    {18, std::nullopt, nullptr, "Network"},
    {19, std::nullopt, nullptr, "Network"},
    {20, QStandardPaths::FontsLocation, nullptr, nullptr},
    {21, QStandardPaths::TemplatesLocation, nullptr, nullptr},
};

// True when path is folder or lies below it.
bool IsWithin(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  if (path == folder) return true;
  // The separator keeps out siblings that merely start alike: "/home/ab" does not start with
  // "/home/a/". The root folder already ends in one.
  const QString prefix = folder.endsWith('/') ? folder : folder + '/';
  return path.startsWith(prefix);
}

// The folders below the root, without hidden ones except on the way to a folder
// the caller selected. With a root, only the root itself is shown at the top.
class FolderFilter : public QSortFilterProxyModel {
 public:
  // The root must be a cleaned path, because it is compared as text with the paths the model
  // reports.
  FolderFilter(QFileSystemModel* folders, QString root)
      : FFolders(folders), FRoot(std::move(root)) {
    setSourceModel(folders);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
    sort(0);
  }

  // Just the latest path is exempt from hiding: a hidden folder revealed earlier drops out again
  // when the filter runs for a path elsewhere.
  void Reveal(const QString& path) {
    if (path == FRevealed) return;
    FRevealed = path;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QModelIndex index = FFolders->index(row, 0, parent);
    const QString path = FFolders->filePath(index);
    // The proxy shows no row whose parent is refused, so with the root "/home/u" both "/" and
    // "/home" must pass here; "/srv" fails this test and the next.
    if (IsWithin(FRoot, path)) return true;  // the root and the folders above it
    if (!IsWithin(path, FRoot)) return false;
    // With "/home/u/.cache/x" revealed, "/home/u/.cache" passes although its name starts with a
    // dot, while "/home/u/.ssh" stays hidden.
    return !FFolders->fileName(index).startsWith('.') || IsWithin(FRevealed, path);
  }

 private:
  QFileSystemModel* FFolders;
  QString FRoot;
  QString FRevealed;
};

}  // namespace

std::optional<TShellItem> GetSpecialFolderLocation(int specialFolder) {
  for (const SpecialFolder& folder : SpecialFolders) {
    if (folder.Id != specialFolder) continue;
    if (folder.VirtualName) return TShellItem{"", folder.VirtualName};
    QString path = folder.Location ? QStandardPaths::writableLocation(*folder.Location) : "";
    if (folder.Below) path = path.isEmpty() ? QString(folder.Below) : path + '/' + folder.Below;
    const std::string bytes = Bytes(QDir::cleanPath(path));
    // A folder that does not exist gives none, just like a number missing from the table.
    if (path.isEmpty() || !platform::DirectoryExists(platform::IncludeTrailingDelimiter(bytes)))
      return std::nullopt;
    return TShellItem{bytes, ""};
  }
  return std::nullopt;
}

bool GetPathFromItem(const TShellItem& item, std::string& path) {
  if (item.Path.empty()) return false;
  path = item.Path;
  return true;
}

std::function<void(TBrowseDialog&)> SetBrowseDialogHook(std::function<void(TBrowseDialog&)> hook) {
  // After the swap the parameter holds the previous hook, which is what the caller gets back.
  std::swap(openHook, hook);
  return hook;
}

// The tree's model: the file system's folders, or a virtual folder alone.
class TBrowseDialog::TFolderTree {
 public:
  TFolderTree(const std::optional<TShellItem>& root, QTreeView* view) {
    // An empty Path marks a virtual root. FFolders and FFilter then stay null, and the other
    // methods tell the two kinds of tree apart by that or by FVirtual.
    if (root && root->Path.empty()) {
      FVirtual = std::make_unique<QStandardItemModel>();
      auto* item = new QStandardItem(view->style()->standardIcon(QStyle::SP_DirIcon),
                                     Text(root->VirtualName));
      item->setEditable(false);
      FVirtual->appendRow(item);
      view->setModel(FVirtual.get());
      FRootIndex = FVirtual->index(0, 0);
      return;
    }
    const QString rootPath = root ? QDir::cleanPath(Text(root->Path)) : QString("/");
    FFolders = std::make_unique<QFileSystemModel>();
    // Hidden folders are read too, since FolderFilter can reveal only rows that the source model
    // has.
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    FFolders->setReadOnly(true);
    FFolders->setRootPath(rootPath);
    FFilter = std::make_unique<FolderFilter>(FFolders.get(), rootPath);
    view->setModel(FFilter.get());
    const QModelIndex top = FFolders->index(rootPath);
    // The view starts at the root's parent so that the root itself appears as the top row. For "/"
    // the parent is the invalid index, which is the model's top level.
    view->setRootIndex(FFilter->mapFromSource(top.parent()));
    FRootIndex = FFilter->mapFromSource(top);
    for (int column = 1; column < FFolders->columnCount(); ++column) view->hideColumn(column);
  }

  QModelIndex RootIndex() const { return FRootIndex; }
  QFileSystemModel* Folders() const { return FFolders.get(); }

  // The view's index of a folder's path, made visible when it is hidden.
  QModelIndex IndexOf(const std::string& path) {
    if (!FFolders) return {};
    const QString clean = QDir::cleanPath(QDir(Text(path)).absolutePath());
    const QModelIndex source = FFolders->index(clean);
    if (!source.isValid()) return {};
    // Reveal must come before the mapping: until the filter has run again, a hidden folder has no
    // row in the proxy. A folder outside the root still maps to an invalid index.
    FFilter->Reveal(clean);
    return FFilter->mapFromSource(FFolders->index(clean));
  }

  std::optional<TShellItem> ItemAt(const QModelIndex& index) const {
    if (!index.isValid()) return std::nullopt;
    if (FVirtual) return TShellItem{"", Bytes(index.data().toString())};
    return TShellItem{Bytes(FFolders->filePath(FFilter->mapToSource(index))), ""};
  }

 private:
  // Declared before FFilter so that it is destroyed after it; the filter keeps a plain pointer to
  // this model.
  std::unique_ptr<QFileSystemModel> FFolders;
  std::unique_ptr<FolderFilter> FFilter;
  std::unique_ptr<QStandardItemModel> FVirtual;
  // Persistent, because rows are inserted and sorted as folders are read in, which would leave a
  // plain index stale.
  QPersistentModelIndex FRootIndex;
};

TBrowseDialog::TBrowseDialog(const TBrowseInfo& info, QWidget* foreground)
    : QDialog(info.Owner), FCallback(info.Callback), FForeground(foreground) {
  setObjectName("BrowseDialog");
  setWindowTitle("Browse for Folder");
  setFixedSize(ClientWidth, ClientHeight);

  constexpr int margin = 12;
  constexpr int innerWidth = ClientWidth - 2 * margin;
  FTitle = new QLabel(Text(info.Title), this);
  FTitle->setObjectName("TitleLabel");
  FTitle->setWordWrap(true);
  FTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FTitle->setGeometry(margin, 10, innerWidth, 32);
  int treeTop = 46;
  FStatus = new QLabel(this);
  FStatus->setObjectName("StatusLabel");
  FStatus->setGeometry(margin, 44, innerWidth, 18);
  FStatus->setVisible(info.Flags & BifStatusText);
  if (info.Flags & BifStatusText) treeTop = 66;

  FTree = new QTreeView(this);
  FTree->setObjectName("Tree");
  FTree->setHeaderHidden(true);
  FTree->setUniformRowHeights(true);
  // The tree's bottom edge stays at 260, above the buttons at 270; the status line only moves the
  // top from 46 to 66, so the height drops from 214 to 194.
  FTree->setGeometry(margin, treeTop, innerWidth, 260 - treeTop);
  FFolders = std::make_unique<TFolderTree>(info.Root, FTree);
  // Setting a model gives the view a new selection model, so this connection has to come after
  // TFolderTree has set one.
  connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { SelectionChanged(); });
  // Folders fill in the background: once those above the selection are read,
  // the selection is brought into view.
  if (QFileSystemModel* folders = FFolders->Folders()) {
    connect(folders, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
      const std::optional<TShellItem> selection = Selection();
      // A folder that is loaded elsewhere in the tree does not scroll the view.
      if (selection && IsWithin(Text(selection->Path), loaded))
        FTree->scrollTo(FTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
  }

  FCancelButton = new QPushButton("Cancel", this);
  FCancelButton->setObjectName("CancelButton");
  FCancelButton->setGeometry(ClientWidth - margin - 75, 270, 75, 23);
  connect(FCancelButton, &QPushButton::clicked, this, [this] { Command(IdCancel); });
  FOKButton = new QPushButton("OK", this);
  FOKButton->setObjectName("OKButton");
  FOKButton->setGeometry(ClientWidth - margin - 75 - 6 - 75, 270, 75, 23);
  FOKButton->setDefault(true);
  connect(FOKButton, &QPushButton::clicked, this, [this] { Command(IdOk); });
  setTabOrder(FTree, FOKButton);
  setTabOrder(FOKButton, FCancelButton);
}

// The tree lets go of its model before the model goes.
TBrowseDialog::~TBrowseDialog() { FTree->setModel(nullptr); }

bool TBrowseDialog::SetSelection(const std::string& path) {
  const QModelIndex index = FFolders->IndexOf(path);
  if (!index.isValid()) return false;
  // A change of the current folder runs SelectionChanged at once, so the callback may be called
  // before this method returns.
  FTree->setCurrentIndex(index);
  FTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  return true;
}

void TBrowseDialog::SetStatusText(const std::string& text) { FStatus->setText(Text(text)); }

void TBrowseDialog::EnableOK(bool enable) { FOKButton->setEnabled(enable); }

// Ends the dialog directly, without passing Command or its filter; any result other than IdOk
// counts as a cancel.
void TBrowseDialog::EndDialog(int result) { done(result == IdOk ? Accepted : Rejected); }

QAbstractButton* TBrowseDialog::CreateControl(int id, bool checkBox, const std::string& caption,
                                              int left, int top, int width, int height) {
  QAbstractButton* control =
      checkBox ? static_cast<QAbstractButton*>(new QCheckBox(this)) : new QPushButton(this);
  control->setObjectName(QString("Control%1").arg(id));
  control->setText(Text(caption));
  control->setGeometry(left, top, width, height);
  control->setFocusPolicy(Qt::StrongFocus);
  // A child added to a window already on screen stays hidden until it is shown.
  control->show();
  connect(control, &QAbstractButton::clicked, this, [this, id] { Command(id); });
  // An id used again replaces its control, and pointers handed out for the old one become invalid.
  // A new id starts with a null entry, for which delete does nothing.
  delete FControls[id];
  FControls[id] = control;
  return control;
}

QAbstractButton* TBrowseDialog::Control(int id) const {
  const auto found = FControls.find(id);
  return found == FControls.end() ? nullptr : found->second;
}

void TBrowseDialog::CheckDlgButton(int id, bool checked) {
  // An unknown id or a plain push button is passed over in silence; IsDlgButtonChecked likewise
  // answers false for an unknown id.
  if (QAbstractButton* control = Control(id); control && control->isCheckable())
    control->setChecked(checked);
}

bool TBrowseDialog::IsDlgButtonChecked(int id) const {
  const QAbstractButton* control = Control(id);
  return control && control->isChecked();
}

void TBrowseDialog::SetCommandFilter(std::function<bool(int)> filter) {
  FCommandFilter = std::move(filter);
}

std::optional<TShellItem> TBrowseDialog::Selection() const {
  return FFolders->ItemAt(FTree->currentIndex());
}

// Escape and the window's close button cancel through the same command as the
// Cancel button, so the caller sees it first.
void TBrowseDialog::reject() { Command(IdCancel); }

void TBrowseDialog::Command(int id) {
  // A filter that returns true has dealt with the command, so even OK or Cancel then leaves the
  // dialog open. Ids of added controls have no effect beyond this call.
  if (FCommandFilter && FCommandFilter(id)) return;
  if (id == IdOk) {
    FChosen = Selection();
    // Without a current item, OK leaves the dialog open.
    if (FChosen) done(Accepted);
  } else if (id == IdCancel) {
    // The base class is named because a plain reject() would be the override, which calls Command
    // again without end.
    QDialog::reject();
  }
}

void TBrowseDialog::SelectionChanged() {
  const std::optional<TShellItem> item = Selection();
  if (!item) return;
  // Set before the callback runs, so that the callback can overrule it with EnableOK. That choice
  // lasts until the next selection change; a virtual item has no path and disables OK.
  FOKButton->setEnabled(!item->Path.empty());
  if (FCallback) FCallback->BrowseSelectionChanged(*this, *item);
}

void TBrowseDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog hidden and shown again keeps its selection, and the callback is not initialized
  // twice.
  if (FInitialized) return;
  FInitialized = true;
  if (FCallback) FCallback->BrowseInitialized(*this);
  // The callback may already have made a selection through SetSelection; the root is the default
  // only when it has not.
  if (!FTree->currentIndex().isValid()) {
    FTree->setCurrentIndex(FFolders->RootIndex());
    FTree->expand(FFolders->RootIndex());
  }
  FTree->setFocus();
  if (openHook) {
    // The zero timer runs the hook from the event loop, after this show event is over. The hook is
    // tested again there because it may have been taken out meanwhile.
    QTimer::singleShot(0, this, [this] {
      if (openHook) openHook(*this);
    });
  }
}

std::optional<TShellItem> BrowseForFolder(const TBrowseInfo& info) {
  // Read before the dialog is shown, since the dialog then becomes the active window itself.
  QWidget* foreground = QApplication::activeWindow();
  TBrowseDialog dialog(info, foreground);
  if (info.Image) *info.Image = 0;
  if (dialog.exec() != QDialog::Accepted || !dialog.Chosen()) return std::nullopt;
  const TShellItem& item = *dialog.Chosen();
  // "/home/u/Pics" is displayed as "Pics". The root has no last part to extract, so "/" is kept
  // whole, and a virtual folder shows its own name.
  if (info.DisplayName) {
    *info.DisplayName = item.Path.empty()  ? item.VirtualName
                        : item.Path == "/" ? item.Path
                                           : platform::ExtractFileName(item.Path);
  }
  // Returned as a copy, because item refers to a value inside the dialog, which is destroyed on
  // return.
  return item;
}

}  // namespace pictaro::gui
