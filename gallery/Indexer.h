// The thumbnail page of a project folder. A build tidies the folder (information
// files deleted, files without a picture extension given ".gif") and writes the
// index page with one linked thumbnail per remaining file; the browser does all
// the scaling, no picture is opened here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pictaro {

// What a build needs from the main window besides the folder and the size.
struct TIndexPageOptions {
  std::string IndexFile;         // the page to write (the main window's FIndexFile)
  std::string ImgExt;            // picture extensions: upper case, comma-separated, no dots
  int CountLimit = 0;            // CurrImages of the selected project; 0 when none is loaded
  std::string DecimalSeparator;  // of the sizes on the page; empty: the user's locale
  std::function<void(const std::string&)> SetStatusText;  // the picture count panel
  // Receives the file names the page lists, in its order, once it is written.
  std::vector<std::string>* Listed = nullptr;
};

// Rewrites the index file for folder (a project folder ending with '/'; empty or
// "/" for no project: a page without pictures) and returns the number of
// pictures listed. The status text is set only when the page was written.
// Throws when the page cannot be written or a file needs a new name and none is
// free; the previous page then stays as it was.
int MakeIndexPage(const std::string& folder, int thumbSize, const TIndexPageOptions& options);

}  // namespace pictaro
