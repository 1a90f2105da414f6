#include "shell/core/NewProject.h"

#include <climits>

#include "html/Url.h"
#include "platform/Exception.h"
#include "platform/Files.h"

namespace pictaro {

bool IsProjectFolderName(std::string_view name) {
  return !name.empty() && name.size() <= NAME_MAX && name.front() != '.' &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// An https address that would be valid with the option on; then the user may
// turn it on (nothing is written until the settings are saved at close).
bool TurnOnModernWeb(TMainState& state, TUrl& url, const TConfirm& confirm) {
  if (state.ModernWeb() || !confirm) return false;
  url.SetKnowsHttps(true);
  url.Parse(url.Text());
  if (!url.IsValid() || url.Scheme() != TUrlScheme::usHttps) return false;
  if (!confirm(ModernWebQuestion)) return false;
  state.SetModernWeb(true);
  return true;
}

}  // namespace

TProjectEntry& CreateProject(TMainState& state, const TNewProjectFields& fields, TJobQueue& jobs,
                             const TConfirm& confirm) {
  // 1. A name.
  if (fields.Name.empty()) throw Exception("Project name required");
  // 2. A start page the crawl can use.
  TUrl url;
  url.SetKnowsHttps(state.ModernWeb());
  url.Parse(fields.Url);
  if (!url.IsValid() && !TurnOnModernWeb(state, url, confirm)) throw Exception("Invalid URL");
  // 3. The project folder: one new folder right inside the projects directory.
  const std::string folder = state.ProjDir() + fields.Name;
  if (!IsProjectFolderName(fields.Name) || !platform::CreateDir(folder)) {
    throw Exception("Cannot create directory");
  }
  // 4. The project with its start page as link 0, at level 0.
  TProj proj;
  TLink& start = proj.Links.AddUrl(url.Text());
  proj.ScanUpper = fields.ScanUpper;
  proj.MaxLevels = fields.MaxLevels;
  proj.MaxPages = fields.MaxPages;
  proj.MaxImages = fields.MaxImages;
  // 5. The start page's job, delivered into the Temp folder as JobId.htm.
  TNMJob job(fields.Name);
  start.JobId = job.JobId;
  job.Url = url.Text();
  job.LocalFolder = state.TempDir();
  jobs.Submit(job);
  // 6. Project.dat.
  SaveProject(proj, folder + platform::PathDelim + "Project.dat");
  // 7. The list's entry, loaded from the file just written.
  return state.AddProject(fields.Name);
}

}  // namespace pictaro
