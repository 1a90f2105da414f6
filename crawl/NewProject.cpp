#include "crawl/NewProject.h"

#include "html/Url.h"
#include "platform/Exception.h"
#include "platform/Files.h"

namespace pictaro {

namespace {

// An https address that would be valid with the option on; then the user may
// turn it on (nothing is written until the settings are saved at close).
bool TurnOnModernWeb(TCrawlSettings& settings, TUrl& url, const TConfirm& confirm) {
  if (settings.ModernWeb || !confirm) return false;
  url.SetKnowsHttps(true);
  url.Parse(url.Text());
  if (!url.IsValid() || url.Scheme() != TUrlScheme::usHttps) return false;
  if (!confirm(ModernWebQuestion)) return false;
  settings.ModernWeb = true;
  return true;
}

}  // namespace

TProjectEntry& CreateProject(TProjectList& projects, TCrawlSettings& settings,
                             const TNewProjectFields& fields, TJobQueue& jobs,
                             const TConfirm& confirm) {
  // 1. A name.
  if (fields.Name.empty()) throw Exception("Project name required");
  // 2. A start page the crawl can use.
  TUrl url;
  url.SetKnowsHttps(settings.ModernWeb);
  url.Parse(fields.Url);
  if (!url.IsValid() && !TurnOnModernWeb(settings, url, confirm)) throw Exception("Invalid URL");
  // 3. The project folder: one new folder right inside the projects directory.
  const std::string folder = settings.ProjDir + fields.Name;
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
  job.LocalFolder = settings.TempDir;
  jobs.Submit(job);
  jobs.MakeDurable();
  // 6. Project.dat, naming a job that is on disk.
  SaveProject(proj, ProjectFilePath(settings.ProjDir, fields.Name));
  // 7. The list's entry, loaded from the file just written.
  return projects.AddFolder(settings.ProjDir, fields.Name);
}

}  // namespace pictaro
