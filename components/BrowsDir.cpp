/*
 * Sets up the base folder dialog with a status line and an extra button, and turns a click on that
 * button into a created folder. The click runs while the base Execute is still on the stack, so
 * the handler reports back through the stored directory and FFolderCreated, which Execute reads
 * once the dialog has closed.
 */
#include "components/BrowsDir.h"

#include "platform/Files.h"
#include "platform/gui/Dialogs.h"

namespace pictaro {

TBrowseDir::TBrowseDir(QObject* owner) : TBrowseFolder(owner) {
  SetTitle("Select folder");
  SetFlags({TBrowseInfoFlags::bfFileSysDirsOnly, TBrowseInfoFlags::bfStatusText});
  SetShowPathInStatusArea(true);
  SetCustomButtonVisible(true);
  SetCustomButtonCaption("Create folder");
  SetCustomButtonWidth(80);
  SetSyncCustomButton(true);
}

bool TBrowseDir::Execute() {
  FFolderCreated = false;
  if (!OnCustomButtonClick) {
    OnCustomButtonClick = [this](TBrowseFolder* sender, gui::TBrowseDialog* dialogHandle) {
      CreateFolderClick(sender, dialogHandle);
    };
  }
  const bool chosen = TBrowseFolder::Execute();
  // A created folder counts as success even when the base call returns false, which leaves the
  // directory stored by the handler untouched.
  return chosen || FFolderCreated;
}

void TBrowseDir::CreateFolderClick(TBrowseFolder* sender, gui::TBrowseDialog* dialogHandle) {
  const std::string base = WithTrailingDelimiter(sender->CurrentDirectory());
  std::string answer;
  if (!gui::InputQuery("Create folder", "in " + base, answer) || answer.empty()) return;
  const std::string target = NewFolderPath(sender->CurrentDirectory(), answer);
  platform::ForceDirectories(target);
  // Success is judged by the folder's presence, so naming one that already exists also selects it.
  if (!platform::DirectoryExists(target)) {
    gui::ShowMessageBox(gui::TMsgDlgType::mtError, "Failed to create folder");
    return;
  }
  SetDirectory(target);
  FFolderCreated = true;
  if (dialogHandle) dialogHandle->EndDialog(gui::IdOk);
}

}  // namespace pictaro
