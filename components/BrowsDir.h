// TBrowseDir: the "Select folder" picker. Its extra button, "Create folder",
// asks for a folder name, creates that folder (and any missing parents) below
// the selected one and closes the dialog with the new folder as the result. Its
// Directory reads with a trailing separator and settles, when written, on the
// nearest folder that exists.
#pragma once

#include <string>

#include "components/BrowseFolder.h"

namespace pictaro {

class TBrowseDir : public TBrowseFolder {
 public:
  explicit TBrowseDir(QObject* owner = nullptr);

  // The folder with one trailing separator ("/" when none is stored).
  std::string Directory() const { return WithTrailingDelimiter(FDirectory); }
  // Stores the value, or its nearest existing ancestor when it does not exist.
  void SetDirectory(const std::string& value) { FDirectory = NearestExistingFolder(value); }

  // True when a folder was chosen or created. Installs CreateFolderClick as the
  // extra button's handler unless the user assigned one.
  bool Execute();

  // The "Create folder" button's handler.
  void CreateFolderClick(TBrowseFolder* sender, gui::TBrowseDialog* dialogHandle);

 private:
  bool FFolderCreated = false;
};

}  // namespace pictaro
