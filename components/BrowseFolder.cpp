#include "components/BrowseFolder.h"

#include <QApplication>
#include <QMainWindow>

#include "platform/Files.h"
#include "platform/gui/Utf8.h"

namespace pictaro {

namespace {

using gui::Text;

constexpr std::string_view StatusFiller = "...";

// The program's main window, when it has one.
QWidget* MainForm() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(widget)) return widget;
  }
  return nullptr;
}

}  // namespace

TBrowseFolder::TBrowseFolder(QObject* owner) : QObject(owner) {}

TBrowseFolder::~TBrowseFolder() = default;

void TBrowseFolder::SetCustomButtonEnabled(bool value) {
  FCustomButtonEnabled = value;
  if (FCustomButtonHandle) FCustomButtonHandle->setEnabled(value);
}

void TBrowseFolder::SetCustomButtonCaption(const std::string& value) {
  FCustomButtonCaption = value;
  if (FCustomButtonHandle) FCustomButtonHandle->setText(Text(value));
}

void TBrowseFolder::SetCustomButtonWidth(int value) {
  FCustomButtonWidth = value <= 0 ? DefaultCustomButtonWidth : value;
}

bool TBrowseFolder::Execute() {
  gui::TBrowseInfo info;
  info.Owner = DialogOwner();
  if (const int root = SpecialFolderId(FRootFolder); root != NoSpecialFolder)
    info.Root = gui::GetSpecialFolderLocation(root);
  info.Title = FTitle;
  info.Flags = ShellBrowseFlags(FFlags);
  info.Callback = this;
  info.DisplayName = &FDisplayName;
  int image = 0;
  info.Image = &image;

  const std::optional<gui::TShellItem> item = gui::BrowseForFolder(info);
  if (!item) return false;
  std::string path;
  FDirectory = gui::GetPathFromItem(*item, path) ? path : std::string();
  FCurrentDirectory = FDirectory;
  FImageIndex = image;
  return true;
}

// The owner given, else the window of the component's owner, else the main window.
QWidget* TBrowseFolder::DialogOwner() const {
  if (FOwnerHandle) return FOwnerHandle->window();
  if (auto* owner = qobject_cast<QWidget*>(parent())) return owner->window();
  return MainForm();
}

void TBrowseFolder::BrowseInitialized(gui::TBrowseDialog& dialog) {
  FDialogHandle = &dialog;
  PositionDialog(dialog);
  // The separator makes a link to a folder count as the folder it leads to.
  if (!FDirectory.empty() &&
      platform::DirectoryExists(platform::IncludeTrailingDelimiter(FDirectory)))
    dialog.SetSelection(FDirectory);
  if (FCustomButtonVisible) CreateCustomButton(dialog);
  if (OnInitialized) OnInitialized(this, &dialog);
}

void TBrowseFolder::BrowseSelectionChanged(gui::TBrowseDialog& dialog,
                                           const gui::TShellItem& item) {
  std::string path;
  const bool hasPath = gui::GetPathFromItem(item, path);
  FCurrentDirectory = hasPath ? path : std::string();
  if (FShowPathInStatusArea) {
    dialog.SetStatusText(
        ShortenPath(FCurrentDirectory, platform::PathDelim, StatusFiller, StatusPathLimit));
  }
  dialog.EnableOK(hasPath);
  if (FSyncCustomButton) SetCustomButtonEnabled(hasPath);
  if (OnSelectionChanged) OnSelectionChanged(this, &dialog, item, FCurrentDirectory);
}

// Centred across the window that was in front, a quarter of its height down.
// With no such window the dialog stays where it opened.
void TBrowseFolder::PositionDialog(gui::TBrowseDialog& dialog) const {
  const QWidget* foreground = dialog.ForegroundWindow();
  if (!foreground) return;
  const QRect front = foreground->frameGeometry();
  const QRect own = dialog.frameGeometry();
  dialog.move(front.left() + front.width() / 2 - own.width() / 2, front.top() + front.height() / 4);
}

void TBrowseFolder::CreateCustomButton(gui::TBrowseDialog& dialog) {
  const bool checkBox = FCustomButtonType == TCustomButtonType::btCheckBox;
  QAbstractButton* control =
      dialog.CreateControl(CustomButtonId, checkBox, FCustomButtonCaption, CustomButtonLeft,
                           CustomButtonTop, FCustomButtonWidth, CustomButtonHeight);
  control->setEnabled(FCustomButtonEnabled);
  if (checkBox) dialog.CheckDlgButton(CustomButtonId, FCustomButtonChecked);
  dialog.SetCommandFilter([this](int id) { return DialogCommand(id); });
  FCustomButtonHandle = control;
}

// Sees the dialog's commands first: OK takes the check box's state, and the
// extra control's clicks go to OnCustomButtonClick and no further.
bool TBrowseFolder::DialogCommand(int id) {
  if (id == gui::IdOk && FCustomButtonType == TCustomButtonType::btCheckBox && FDialogHandle)
    FCustomButtonChecked = FDialogHandle->IsDlgButtonChecked(CustomButtonId);
  if (id != CustomButtonId) return false;
  if (OnCustomButtonClick) OnCustomButtonClick(this, FDialogHandle);
  return true;
}

}  // namespace pictaro
