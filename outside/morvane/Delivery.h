// Delivering a finished file: the name it gets in its folder and the one rename
// that puts it there. The local file name of a job comes from a web address, so
// it is outside input: only its last name component is used, it never leaves
// the job's folder, and it never replaces a file that is already there.
#pragma once

#include <string>

namespace morvane {

// The name a job's file is delivered under, from the job's LocalFile: the text
// after the last '/' or '\'; ".", ".." and empty names, and names too long for
// the file system, become the job identifier followed by the extension of the
// address's last component (when it is short and plain). Empty when the name
// holds control characters: such a job is refused.
std::string SafeLocalName(const std::string& localFile, const std::string& jobId,
                          const std::string& url);

// Whether the text holds bytes below 32 or 127, which no file name or address
// the program takes may hold.
bool HasControlBytes(const std::string& text);

// "name(n).ext" for the n-th other file of the same name.
std::string NumberedName(const std::string& name, int n);

struct Delivered {
  bool Ok = false;
  std::string Path;   // where the file now is
  std::string Error;  // why it is not there
};

// Moves the finished file into folder under name, or name(1).ext, name(2).ext
// ... when that is taken. The folder must be an existing directory.
Delivered Deliver(const std::string& partialFile, const std::string& folder,
                  const std::string& name);

}  // namespace morvane
