#include "crawl/Crawl.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <unordered_set>

#include "jobs/JobId.h"
#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Trash.h"
#include "projects/ProjectFolder.h"

namespace pictaro {

namespace {

constexpr std::string_view PageExtension = ".htm";

// The level of a link found on a page of parentLevel; a level read from a
// damaged Project.dat cannot overflow.
int ChildLevel(int parentLevel) {
  return parentLevel < std::numeric_limits<std::int32_t>::max() ? parentLevel + 1 : parentLevel;
}

}  // namespace

TCrawl::TCrawl(TProjectList& projects, const TCrawlSettings& settings, TJobQueue& jobs)
    : FProjects(projects), FSettings(settings), FJobs(jobs) {}

bool TCrawl::IsPageFileName(const std::string& name) {
  return name.size() > PageExtension.size() &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - PageExtension.size()),
                            PageExtension);
}

std::string TCrawl::PageJobId(const std::string& pageFileName) {
  return pageFileName.substr(0, pageFileName.size() - PageExtension.size());
}

TProjectEntry* TCrawl::FindProjectOfPage(const std::string& pageFileName) {
  const std::string jobId = PageJobId(pageFileName);
  return TJobId::IsValid(jobId) ? FindProjectByJob(jobId) : nullptr;
}

std::string TCrawl::ProjectFile(const TProjectEntry& entry) const {
  return ProjectFilePath(FSettings.ProjDir, entry.Caption);
}

std::string TCrawl::JournalFile(const TProjectEntry& entry) const {
  return FSettings.ProjectFolder(entry.Caption) + JournalName;
}

void TCrawl::RecoverProjects() {
  for (TProjectEntry* entry : FProjects.ActiveEntries()) SettleJournal(*entry);
}

void TCrawl::ProcessPages() {
  // Pages and journals that are gone are failures no more.
  FFailures.Forget([](const std::string& item) { return !platform::FileExists(item); });
  // Jobs a page added before the program was killed are recorded first, so that
  // their own pages find their project.
  SettleJournals();
  const auto active = FProjects.ActiveEntries();
  const bool journalsLeft = std::any_of(active.begin(), active.end(), [this](auto* entry) {
    return platform::FileExists(JournalFile(*entry));
  });
  for (const platform::DirEntry& file : platform::ListDirectory(FSettings.TempDir)) {
    if (file.IsDir || !IsPageFileName(file.Name)) continue;
    const std::string path = FSettings.TempDir + file.Name;
    TProjectEntry* entry = FindProjectOfPage(file.Name);
    if (entry) {
      if (!FFailures.Attempt(path, entry->Caption, [&] { ProcessPageOf(*entry, file.Name); }))
        continue;
    } else if (journalsLeft) {
      // Its job may be one a journal still holds: kept until that is recorded.
      continue;
    }
    platform::DeleteFileIfExists(path);
  }
}

void TCrawl::ProcessPage(const std::string& fileName) {
  if (!IsPageFileName(fileName)) return;
  if (TProjectEntry* entry = FindProjectOfPage(fileName)) {
    ProcessPageOf(*entry, fileName);
  }
}

TProjectEntry* TCrawl::FindProjectByJob(const std::string& jobId) {
  for (TProjectEntry* entry : FProjects.ActiveEntries()) {
    if (entry->Proj && entry->Proj->Links.FindJobId(jobId)) return entry;
  }
  return nullptr;
}

void TCrawl::ProcessPageOf(TProjectEntry& entry, const std::string& fileName) {
  SettleJournal(entry);
  TProj& proj = *entry.Proj;
  const TLink& parent = *proj.Links.FindJobId(PageJobId(fileName));
  const std::string parentUrl = parent.Url;
  const int level = ChildLevel(parent.Level);

  // The page's links, each held against the project's limits and scope.
  const std::string startUrl = proj.Links.Items(0).Url;
  const TDeliveredPage page{.File = FSettings.TempDir + fileName,
                            .PageUrl = parentUrl,
                            .Level = parent.Level,
                            .StartUrl = startUrl,
                            .ImgExt = FSettings.ImgExt,
                            .PageExt = FSettings.PageExt,
                            .ModernWeb = FSettings.ModernWeb};
  struct TNewLink {
    std::string Url;
    bool IsImage;
    std::string FileName;
  };
  std::vector<TNewLink> found;
  FilterPageLinks(page, proj, HtmlParser1, FUrl, [&](const TPageLink& link) {
    if (!link.Verdict.IsNew()) return;
    found.push_back(
        {link.Url, link.Verdict.Outcome == TLinkOutcome::loPicture, link.Verdict.FileName});
  });

  // The page's jobs take their identifiers in one advance of the counter.
  std::vector<TNMJob> jobs;
  std::vector<TJournalEntry> added;
  if (!found.empty()) {
    const TJobIds ids(static_cast<int>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
      TNMJob& job = jobs.emplace_back(entry.Caption, ids, static_cast<int>(i));
      job.Url = found[i].Url;
      if (found[i].IsImage) {
        job.LocalFolder = FSettings.ProjectFolder(entry.Caption);
        job.LocalFile = PictureFileName(found[i].FileName, job.JobId);
      } else {
        job.LocalFolder = FSettings.TempDir;
      }
      added.push_back({job.JobId, level, found[i].IsImage, job.Url, job.LocalFile});
    }
  }

  // The new jobs are journaled before the first is submitted, and each link is
  // added once its job is written; the jobs are brought to disk together, and
  // only then does Project.dat name them.
  const std::string journal = JournalFile(entry);
  if (!added.empty()) SaveJournal(added, journal);
  for (std::size_t i = 0; i < added.size(); ++i) {
    SubmitNew(jobs[i]);
    AddLink(proj, added[i]);
  }
  if (!added.empty()) FJobs.MakeDurable();
  SaveProject(proj, ProjectFile(entry));
  if (!added.empty()) platform::DeleteFileIfExists(journal);
}

TNMJob TCrawl::RebuildJob(const std::string& projectName, const TJournalEntry& entry) const {
  TNMJob job(projectName);
  job.JobId = entry.JobId;  // the same job, written again
  job.Url = entry.Url;
  job.LocalFile = entry.LocalFile;
  job.LocalFolder = entry.IsImage ? FSettings.ProjectFolder(projectName) : FSettings.TempDir;
  return job;
}

void TCrawl::SubmitNew(const TNMJob& job) {
  try {
    FJobs.Submit(job);
  } catch (...) {
    // A job written in part is never taken; its files go, its link is not added.
    try {
      FJobs.Delete(job.JobId);
    } catch (...) {
    }
    throw;
  }
}

void TCrawl::AddLink(TProj& proj, const TJournalEntry& added) {
  TLink& link = proj.Links.AddUrl(added.Url);
  link.Level = added.Level;
  link.JobId = added.JobId;
  ++(added.IsImage ? proj.CurrImages : proj.CurrPages);
}

void TCrawl::SettleJournal(TProjectEntry& entry) {
  const std::string journal = JournalFile(entry);
  if (!entry.Proj || !platform::FileExists(journal)) return;
  TProj& proj = *entry.Proj;
  // A journal that is not whole was never used: it is written in one piece
  // before any of its jobs.
  if (const auto entries = LoadJournal(journal)) {
    for (const TJournalEntry& link : *entries) {
      if (proj.Links.FindJobId(link.JobId)) continue;
      if (proj.Links.FindUrl(link.Url)) {
        FJobs.Delete(link.JobId);  // queued under another job meanwhile
        continue;
      }
      if (!FJobs.IsWritten(link.JobId)) {
        FJobs.Delete(link.JobId);
        SubmitNew(RebuildJob(entry.Caption, link));
      }
      AddLink(proj, link);
    }
    // Links added before a failure may so far be in memory only.
    FJobs.MakeDurable();
    SaveProject(proj, ProjectFile(entry));
  }
  platform::DeleteFileIfExists(journal);
}

void TCrawl::SettleJournals() {
  for (TProjectEntry* entry : FProjects.ActiveEntries()) {
    FFailures.Attempt(JournalFile(*entry), entry->Caption, [&] { SettleJournal(*entry); });
  }
}

std::unordered_set<std::string> TCrawl::PageJobIds() const {
  std::unordered_set<std::string> jobIds;
  for (const platform::DirEntry& file : platform::ListDirectory(FSettings.TempDir)) {
    if (!file.IsDir && IsPageFileName(file.Name)) jobIds.insert(PageJobId(file.Name));
  }
  return jobIds;
}

void TCrawl::CompleteJobs() {
  const std::unordered_set<std::string> pagesWaiting = PageJobIds();
  for (TProjectEntry* entry : FProjects.ActiveEntries()) {
    if (!entry->Proj) continue;
    TProj& proj = *entry->Proj;
    bool allDone = true;
    bool pageWaits = false;
    std::vector<std::string> finished;
    for (int i = 0; i < proj.Links.Count(); ++i) {
      TLink& link = proj.Links.Items(i);
      pageWaits = pageWaits || pagesWaiting.count(link.JobId) != 0;
      if (link.Done) continue;
      if (IsFinishedJobState(FJobs.State(link.JobId))) {
        link.Done = true;
        finished.push_back(link.JobId);
      } else {
        allDone = false;
      }
    }
    // The links are saved as done before their jobs' files go, so no start
    // after a crash takes a finished job for one never written.
    if (!finished.empty()) SaveProject(proj, ProjectFile(*entry));
    for (const std::string& jobId : finished) FJobs.Delete(jobId);
    // A delivered page not read yet, or jobs not recorded yet, keep the project
    // going: the next start carries on with them. Not when they failed: the
    // user was told, and they may never succeed.
    const bool pending = pageWaits || platform::FileExists(JournalFile(*entry));
    if (allDone && (!pending || FFailures.GroupFailed(entry->Caption))) {
      platform::DeleteFileIfExists(ProjectFile(*entry));
    }
  }
}

void TCrawl::DisableProject(TProjectEntry& entry) {
  const std::string projectFile = ProjectFile(entry);
  if (!platform::FileExists(projectFile)) return;
  if (entry.Proj) {
    for (const TLink& link : entry.Proj->Links) {
      if (!link.Done) FJobs.Delete(link.JobId);
    }
  }
  const std::string journal = JournalFile(entry);
  if (const auto entries = LoadJournal(journal)) {
    for (const TJournalEntry& link : *entries) FJobs.Delete(link.JobId);
  }
  platform::DeleteFileIfExists(journal);
  platform::DeleteFileIfExists(projectFile);
  FProjects.SetImageIndex(entry, 0);
}

int TCrawl::RetryFailed(TProjectEntry& entry) {
  if (!entry.Active() || !entry.Proj) return 0;
  TProj& proj = *entry.Proj;
  std::vector<std::string> replaced;  // the failed jobs' identifiers
  std::exception_ptr failure;
  for (int i = 0; i < proj.Links.Count() && !failure; ++i) {
    TLink& link = proj.Links.Items(i);
    if (link.Done || FJobs.State(link.JobId) != jsFailed) continue;
    const auto target = FJobs.Target(link.JobId);
    if (!target) continue;
    try {
      const TNMJob job = RetryJob(entry.Caption, link, *target);
      SubmitNew(job);
      replaced.push_back(link.JobId);
      link.JobId = job.JobId;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The new jobs are on disk before Project.dat names them, and Project.dat
  // holds them before the old ones go, so a crash or a power cut in between
  // leaves at worst old files behind, never a link without its job.
  if (!replaced.empty()) {
    FJobs.MakeDurable();
    SaveProject(proj, ProjectFile(entry));
    for (const std::string& jobId : replaced) FJobs.Delete(jobId);
  }
  if (failure) std::rethrow_exception(failure);
  return static_cast<int>(replaced.size());
}

TNMJob TCrawl::RetryJob(const std::string& projectName, const TLink& link,
                        const TJobTarget& failed) const {
  TNMJob job(projectName);
  job.Url = link.Url;
  if (failed.LocalFolder == FSettings.TempDir) {
    job.LocalFolder = FSettings.TempDir;  // a page, delivered as the new JobId.htm
  } else {
    // A picture, into the project folder only, whatever the old job file says.
    job.LocalFolder = FSettings.ProjectFolder(projectName);
    job.LocalFile = PictureFileName(failed.LocalFile, job.JobId);
  }
  return job;
}

void TCrawl::DeleteProject(TProjectEntry& entry) {
  DisableProject(entry);
  // Only ever a folder right inside the projects directory.
  if (IsProjectFolderName(entry.Caption)) {
    platform::DeleteToRecycleBin(FSettings.ProjDir + entry.Caption);
  }
}

}  // namespace pictaro
