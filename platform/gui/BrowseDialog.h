// The browse-for-folder dialog: a modal dialog with a tree of folders, a title,
// an optional status line and OK/Cancel, that talks to its caller the way the
// desktop's folder browser does. The caller gets two notifications (the dialog
// is initialized; the selection changed) and sends it messages (select a
// folder, set the status text, enable OK). A shell item is named by its path;
// the special folders are the user's XDG folders; virtual folders (printers,
// control panel, recycle bin, network) have no path, so OK is disabled on them.
// The caller may add a control of its own, whose clicks come back as commands
// with its identifier, and see every command first (OK among them).
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QPushButton;
class QTreeView;

namespace pictaro::gui {

// The shell's browse flags this dialog acts on; the others are accepted and
// change nothing (there are no domains, computers or printers in its tree).
inline constexpr unsigned BifReturnOnlyFsDirs = 0x0001;
inline constexpr unsigned BifStatusText = 0x0004;

// Commands of the dialog's own buttons.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

// One item of the shell's namespace: a folder of the file system, named by its
// absolute path, or a virtual folder, which has only a name.
struct TShellItem {
  std::string Path;         // empty for a virtual folder
  std::string VirtualName;  // the display name of a virtual folder
  bool operator==(const TShellItem&) const = default;
};

// The item of a special folder, by the shell's number for it: the XDG user
// folders (desktop, documents, templates), the applications, autostart and
// fonts folders, the file system's root for the computer, a virtual folder for
// printers, control panel, recycle bin and network. Nothing for an unknown
// number, a folder this system does not have, or one that does not exist.
std::optional<TShellItem> GetSpecialFolderLocation(int specialFolder);

// The item's file-system path: false for a virtual folder.
bool GetPathFromItem(const TShellItem& item, std::string& path);

class TBrowseDialog;

// The caller's side of the dialog. Both run on the main thread while the dialog
// is open; a selection made while initializing is reported at once.
class TBrowseCallback {
 public:
  virtual ~TBrowseCallback() = default;
  // The dialog is set up and shows for the first time.
  virtual void BrowseInitialized(TBrowseDialog& dialog) = 0;
  // Another item became the selection.
  virtual void BrowseSelectionChanged(TBrowseDialog& dialog, const TShellItem& item) = 0;
};

struct TBrowseInfo {
  QWidget* Owner = nullptr;        // the window that owns the dialog, or none
  std::optional<TShellItem> Root;  // the tree's top item; none: the whole file system
  std::string Title;               // the text above the tree
  unsigned Flags = 0;              // the shell's browse flags
  TBrowseCallback* Callback = nullptr;
  std::string* DisplayName = nullptr;  // out: the chosen item's display name
  int* Image = nullptr;                // out: the chosen item's image index
};

// Shows the dialog modally. The chosen item when the user confirmed with OK;
// nothing on Cancel, or when the caller ended the dialog itself (EndDialog).
std::optional<TShellItem> BrowseForFolder(const TBrowseInfo& info);

// Runs on every browse dialog once it is open and its event loop runs (tests
// drive the dialog from it). Returns the previous hook.
std::function<void(TBrowseDialog&)> SetBrowseDialogHook(std::function<void(TBrowseDialog&)> hook);

class TBrowseDialog : public QDialog {
 public:
  // The client area; (12, 270) is the lower-left corner, left of OK and Cancel.
  static constexpr int ClientWidth = 330;
  static constexpr int ClientHeight = 305;

  TBrowseDialog(const TBrowseInfo& info, QWidget* foreground);
  ~TBrowseDialog() override;

  // Messages of the caller.
  // Selects the folder (and reports the change); false when it is not in the tree.
  bool SetSelection(const std::string& path);
  void SetStatusText(const std::string& text);
  void EnableOK(bool enable);
  // Ends the dialog with the result; no item is chosen.
  void EndDialog(int result);

  // A control of the caller's: a push button or a check box that toggles itself,
  // placed in the client area. Its clicks arrive as commands with its identifier.
  QAbstractButton* CreateControl(int id, bool checkBox, const std::string& caption, int left,
                                 int top, int width, int height);
  QAbstractButton* Control(int id) const;
  void CheckDlgButton(int id, bool checked);
  bool IsDlgButtonChecked(int id) const;
  // Sees each command before the dialog: true when it handled the command, which
  // then goes no further. Commands: IdOk, IdCancel, the caller's controls.
  void SetCommandFilter(std::function<bool(int id)> filter);

  // The window the dialog appeared over (the foreground window when it opened).
  QWidget* ForegroundWindow() const { return FForeground; }
  // The selected item; nothing before the first selection.
  std::optional<TShellItem> Selection() const;
  // What a chosen item came to (set by OK).
  const std::optional<TShellItem>& Chosen() const { return FChosen; }

  QTreeView* Tree() const { return FTree; }
  QLabel* TitleLabel() const { return FTitle; }
  QLabel* StatusLabel() const { return FStatus; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class TFolderTree;

  void Command(int id);
  void SelectionChanged();

  TBrowseCallback* FCallback;
  QPointer<QWidget> FForeground;
  std::unique_ptr<TFolderTree> FFolders;
  QTreeView* FTree = nullptr;
  QLabel* FTitle = nullptr;
  QLabel* FStatus = nullptr;
  QPushButton* FOKButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  std::map<int, QAbstractButton*> FControls;
  std::function<bool(int)> FCommandFilter;
  std::optional<TShellItem> FChosen;
  bool FInitialized = false;
};

}  // namespace pictaro::gui
