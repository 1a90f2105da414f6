// What the new-project dialog's OK does once its fields are read: checks the
// name and the start page, creates the project folder, hands the start page to
// the download manager, saves Project.dat and adds the project to the list.
#pragma once

#include <string>
#include <string_view>

#include "jobs/JobQueue.h"
#include "shell/core/MainState.h"

namespace pictaro {

// The dialog's fields, with the values it starts with.
struct TNewProjectFields {
  std::string Name;             // project and folder name
  std::string Url = "http://";  // start page, as typed
  bool ScanUpper = true;
  int MaxLevels = 2;
  int MaxPages = 20;
  int MaxImages = 60;
};

// A name the projects directory can hold as one folder that its listing shows
// again: not empty, not "." or "..", no "/" or NUL, not hidden (leading "."),
// at most 255 bytes.
bool IsProjectFolderName(std::string_view name);

// Creates the project and returns its (active) entry. Fails with "Project name
// required", "Invalid URL" or "Cannot create directory" before anything is
// created; with the download manager's error (the folder then exists without
// Project.dat) or the file error of Project.dat.
TProjectEntry& CreateProject(TMainState& state, const TNewProjectFields& fields, TJobQueue& jobs);

}  // namespace pictaro
