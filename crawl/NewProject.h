// What the new-project dialog's OK does once its fields are read: checks the
// name and the start page, creates the project folder, hands the start page to
// the download manager, saves Project.dat and adds the project to the list.
#pragma once

#include <functional>
#include <string>

#include "crawl/CrawlSettings.h"
#include "jobs/JobQueue.h"
#include "projects/ProjectFolder.h"
#include "projects/ProjectList.h"

namespace pictaro {

// Asked when an https start page is given while the program does not follow
// https links.
inline constexpr const char* ModernWebQuestion =
    "Pictaro follows https addresses only with the option \"Follow https links and responsive "
    "pictures\". Turn it on?";

// Asks the user a Yes/No question; true on Yes.
using TConfirm = std::function<bool(const std::string& question)>;

// Creates the project and returns its (active) entry. Fails with "Project name
// required", "Invalid URL" or "Cannot create directory" before anything is
// created; with the download manager's error (the folder then exists without
// Project.dat) or the file error of Project.dat. An https start page while
// the option is off asks confirm (ModernWebQuestion): Yes turns the option on
// and goes on, No (or no confirm) fails with "Invalid URL".
TProjectEntry& CreateProject(TProjectList& projects, TCrawlSettings& settings,
                             const TNewProjectFields& fields, TJobQueue& jobs,
                             const TConfirm& confirm = {});

}  // namespace pictaro
