// TBrowseFolder: a non-visual component around the desktop's browse-for-folder
// dialog. It adds a start folder selected when the dialog opens, the selected
// path shown (shortened) in the dialog's status line, one control of its own
// (a push button or a check box) in the dialog's lower-left corner, and three
// events.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "components/BrowseRules.h"
#include "platform/gui/BrowseDialog.h"

namespace pictaro {

class TBrowseFolder : public QObject, private gui::TBrowseCallback {
 public:
  // dialogHandle is the open dialog; the events run while it is open.
  using TBrowserInitializedEvent =
      std::function<void(TBrowseFolder* sender, gui::TBrowseDialog* dialogHandle)>;
  using TSelectionChangedEvent =
      std::function<void(TBrowseFolder* sender, gui::TBrowseDialog* dialogHandle,
                         const gui::TShellItem& itemIdList, const std::string& directory)>;
  using TCustomButtonClickEvent =
      std::function<void(TBrowseFolder* sender, gui::TBrowseDialog* dialogHandle)>;

  // The extra control: its command identifier and its place in the dialog.
  static constexpr int CustomButtonId = 255;
  static constexpr int CustomButtonLeft = 12;
  static constexpr int CustomButtonTop = 270;
  static constexpr int CustomButtonHeight = 23;
  static constexpr int DefaultCustomButtonWidth = 75;
  // The status line shows at most this many characters of the path.
  static constexpr std::size_t StatusPathLimit = 35;

  explicit TBrowseFolder(QObject* owner = nullptr);
  ~TBrowseFolder() override;

  // Shows the dialog modally: true when the user chose a folder (Directory,
  // CurrentDirectory, DisplayName and ImageIndex then hold it), false on Cancel.
  bool Execute();

  // In: the folder selected when the dialog opens. Out: the chosen folder.
  const std::string& Directory() const { return FDirectory; }
  void SetDirectory(const std::string& value) { FDirectory = value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& value) { FTitle = value; }
  TBrowseInfoFlagSet Flags() const { return FFlags; }
  void SetFlags(TBrowseInfoFlagSet value) { FFlags = value; }
  bool ShowPathInStatusArea() const { return FShowPathInStatusArea; }
  void SetShowPathInStatusArea(bool value) { FShowPathInStatusArea = value; }
  TSHFolders RootFolder() const { return FRootFolder; }
  void SetRootFolder(TSHFolders value) { FRootFolder = value; }
  bool CustomButtonVisible() const { return FCustomButtonVisible; }
  void SetCustomButtonVisible(bool value) { FCustomButtonVisible = value; }
  // Enables or disables a control already shown at once.
  bool CustomButtonEnabled() const { return FCustomButtonEnabled; }
  void SetCustomButtonEnabled(bool value);
  // Sets the text of a control already shown at once.
  const std::string& CustomButtonCaption() const { return FCustomButtonCaption; }
  void SetCustomButtonCaption(const std::string& value);
  // 0 or less stores the default width; a control already shown keeps its width.
  int CustomButtonWidth() const { return FCustomButtonWidth; }
  void SetCustomButtonWidth(int value);
  TCustomButtonType CustomButtonType() const { return FCustomButtonType; }
  void SetCustomButtonType(TCustomButtonType value) { FCustomButtonType = value; }
  // A check box's state when the dialog opens, and when the user pressed OK.
  bool CustomButtonChecked() const { return FCustomButtonChecked; }
  void SetCustomButtonChecked(bool value) { FCustomButtonChecked = value; }
  // The control is enabled exactly when OK is.
  bool SyncCustomButton() const { return FSyncCustomButton; }
  void SetSyncCustomButton(bool value) { FSyncCustomButton = value; }

  // Raised only when assigned.
  TBrowserInitializedEvent OnInitialized;       // the dialog has been set up
  TSelectionChangedEvent OnSelectionChanged;    // after a new selection was handled
  TCustomButtonClickEvent OnCustomButtonClick;  // the extra control was clicked

  // The window that owns the dialog, when it still exists.
  QWidget* OwnerHandle() const { return FOwnerHandle; }
  void SetOwnerHandle(QWidget* value) { FOwnerHandle = value; }
  // The open dialog and its extra control; none while no dialog is shown.
  gui::TBrowseDialog* DialogHandle() const { return FDialogHandle; }
  QAbstractButton* CustomButtonHandle() const { return FCustomButtonHandle; }
  // The chosen item's display name and image index.
  const std::string& DisplayName() const { return FDisplayName; }
  int ImageIndex() const { return FImageIndex; }
  // The path of the item selected in the open dialog ("" for a virtual
  // folder); after a successful Execute it equals Directory.
  const std::string& CurrentDirectory() const { return FCurrentDirectory; }

 protected:
  std::string FDirectory;

 private:
  void BrowseInitialized(gui::TBrowseDialog& dialog) override;
  void BrowseSelectionChanged(gui::TBrowseDialog& dialog, const gui::TShellItem& item) override;
  QWidget* DialogOwner() const;
  void PositionDialog(gui::TBrowseDialog& dialog) const;
  void CreateCustomButton(gui::TBrowseDialog& dialog);
  bool DialogCommand(int id);

  std::string FTitle;
  TBrowseInfoFlagSet FFlags{TBrowseInfoFlags::bfFileSysDirsOnly, TBrowseInfoFlags::bfStatusText};
  bool FShowPathInStatusArea = false;
  TSHFolders FRootFolder = TSHFolders::foDesktopExpanded;
  bool FCustomButtonVisible = false;
  bool FCustomButtonEnabled = true;
  std::string FCustomButtonCaption;
  int FCustomButtonWidth = DefaultCustomButtonWidth;
  TCustomButtonType FCustomButtonType = TCustomButtonType::btPushButton;
  bool FCustomButtonChecked = false;
  bool FSyncCustomButton = false;

  QPointer<QWidget> FOwnerHandle;
  QPointer<gui::TBrowseDialog> FDialogHandle;
  QPointer<QAbstractButton> FCustomButtonHandle;
  std::string FDisplayName;
  int FImageIndex = 0;
  std::string FCurrentDirectory;
};

}  // namespace pictaro
