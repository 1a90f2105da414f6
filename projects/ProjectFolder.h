// The rules of a project folder: which names a project may have, the name of
// the state file it holds while active, and what a new project starts with.
#pragma once

#include <string>
#include <string_view>

namespace pictaro {

// The active project's state file in its folder.
inline constexpr std::string_view ProjectFileName = "Project.dat";

// Whether a file name is the project's state file: compared ignoring the
// letter case of ASCII letters, so that no picture can take its place.
bool IsProjectFileName(std::string_view name);

// The state file of the project folder name under the projects directory
// (which ends with the separator).
std::string ProjectFilePath(std::string_view projDir, std::string_view name);

// A name the projects directory can hold as one folder that its listing shows
// again: not empty, not "." or "..", no "/" or NUL, not hidden (leading "."),
// at most 255 bytes.
bool IsProjectFolderName(std::string_view name);

// The extension lists a first start uses: comma-separated, upper case, no dots.
inline constexpr const char* DefaultImgExt = "GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX";
inline constexpr const char* DefaultPageExt = "HTM,HTML,ASP,PHTML,SHTML";

// What the new-project dialog asks for, with the values it offers first.
struct TNewProjectFields {
  std::string Name;             // project and folder name
  std::string Url = "http://";  // start page, as typed
  bool ScanUpper = true;
  int MaxLevels = 2;
  int MaxPages = 20;
  int MaxImages = 60;
};

}  // namespace pictaro
