#include "crawl/Crawl.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <unordered_set>

#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Trash.h"
#include "shell/core/NewProject.h"

namespace pictaro {

namespace {

constexpr std::string_view PageExtension = ".htm";

// The level of a link found on a page of parentLevel; a level read from a
// damaged Project.dat cannot overflow.
int ChildLevel(int parentLevel) {
  return parentLevel < std::numeric_limits<std::int32_t>::max() ? parentLevel + 1 : parentLevel;
}

}  // namespace

TCrawl::TCrawl(TMainState& state, TMainView& view, TJobQueue& jobs,
               std::function<bool()> errorShowing)
    : FState(state),
      FView(view),
      FJobs(jobs),
      FErrorShowing(errorShowing ? std::move(errorShowing) : [] { return false; }) {}

bool TCrawl::IsPageFileName(const std::string& name) {
  return name.size() == 8 + PageExtension.size() && IsJobId(std::string_view(name).substr(0, 8)) &&
         EqualsIgnoringCase(std::string_view(name).substr(8), PageExtension);
}

std::string TCrawl::ProjectFile(const TProjectEntry& entry) const {
  return FState.ProjDir() + entry.Caption + platform::PathDelim + "Project.dat";
}

std::string TCrawl::JournalFile(const TProjectEntry& entry) const {
  return FState.ProjDir() + entry.Caption + platform::PathDelim + JournalName;
}

void TCrawl::Timer1Timer() {
  if (!FState.Ready() || FErrorShowing()) return;
  // 1. The delivered pages.
  ProcessPages();
  // 2. The index page, once however many changes the watcher saw.
  if (FState.Changed()) {
    FState.SetChanged(false);
    Attempt(FState.IndexFile(), [this] { FState.RebuildIndex(true); });
  }
}

void TCrawl::RecoverProjects() {
  for (TProjectEntry* entry : FState.Projects().ActiveEntries()) SettleJournal(*entry);
}

void TCrawl::ProcessPages() {
  ForgetVanishedFailures();
  // Jobs a page added before the program was killed are recorded first, so that
  // their own pages find their project.
  SettleJournals();
  const auto active = FState.Projects().ActiveEntries();
  const bool journalsLeft = std::any_of(active.begin(), active.end(), [this](auto* entry) {
    return platform::FileExists(JournalFile(*entry));
  });
  for (const platform::DirEntry& file : platform::ListDirectory(FState.TempDir())) {
    if (file.IsDir || !IsPageFileName(file.Name)) continue;
    const std::string path = FState.TempDir() + file.Name;
    TProjectEntry* entry = FindProjectByJob(file.Name.substr(0, 8));
    if (entry) {
      if (!Attempt(path, [&] { ProcessPageOf(*entry, file.Name); })) continue;
    } else if (journalsLeft) {
      // Its job may be one a journal still holds: kept until that is recorded.
      continue;
    }
    platform::DeleteFileIfExists(path);
  }
}

void TCrawl::ProcessPage(const std::string& fileName) {
  if (!IsPageFileName(fileName)) return;
  if (TProjectEntry* entry = FindProjectByJob(fileName.substr(0, 8))) {
    ProcessPageOf(*entry, fileName);
  }
}

TProjectEntry* TCrawl::FindProjectByJob(const std::string& jobId) {
  for (TProjectEntry* entry : FState.Projects().ActiveEntries()) {
    if (entry->Proj && entry->Proj->Links.FindJobId(jobId)) return entry;
  }
  return nullptr;
}

void TCrawl::ProcessPageOf(TProjectEntry& entry, const std::string& fileName) {
  SettleJournal(entry);
  TProj& proj = *entry.Proj;
  const TLink& parent = *proj.Links.FindJobId(fileName.substr(0, 8));
  const std::string parentUrl = parent.Url;
  const int level = ChildLevel(parent.Level);

  // The page's links, each held against the project's limits and scope.
  SetUpCrawlParser(HtmlParser1, parentUrl, FState.ModernWeb());
  HtmlParser1.LoadFromFile(FState.TempDir() + fileName);
  TPageFilter filter(proj, proj.Links.Items(0).Url, parent.Level, FState.ImgExt(), FState.PageExt(),
                     FUrl, FState.ModernWeb());
  std::vector<TNMJob> jobs;
  std::vector<TJournalEntry> added;
  for (int i = 0; i < HtmlParser1.LinkCount(); ++i) {
    const TLinkVerdict verdict = filter.Filter(HtmlParser1.LinkUrl(i), HtmlParser1.LinkTag(i));
    if (!verdict.IsNew()) continue;
    TNMJob& job = jobs.emplace_back(entry.Caption);
    job.Url = HtmlParser1.LinkUrl(i);
    const bool isImage = verdict.Outcome == TLinkOutcome::loPicture;
    if (isImage) {
      job.LocalFolder = FState.ProjDir() + entry.Caption + platform::PathDelim;
      job.LocalFile = PictureFileName(verdict.FileName, job.JobId);
    } else {
      job.LocalFolder = FState.TempDir();
    }
    added.push_back({job.JobId, level, isImage, job.Url, job.LocalFile});
  }

  // The new jobs are journaled before the first is submitted, and each link is
  // added once its job is written; Project.dat then holds them all.
  const std::string journal = JournalFile(entry);
  if (!added.empty()) SaveJournal(added, journal);
  for (std::size_t i = 0; i < added.size(); ++i) {
    SubmitNew(jobs[i]);
    AddLink(proj, added[i]);
  }
  SaveProject(proj, ProjectFile(entry));
  if (!added.empty()) platform::DeleteFileIfExists(journal);
}

TNMJob TCrawl::RebuildJob(const std::string& projectName, const TJournalEntry& entry) const {
  TNMJob job(projectName);
  job.JobId = entry.JobId;  // the same job, written again
  job.Url = entry.Url;
  job.LocalFile = entry.LocalFile;
  job.LocalFolder =
      entry.IsImage ? FState.ProjDir() + projectName + platform::PathDelim : FState.TempDir();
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
    SaveProject(proj, ProjectFile(entry));
  }
  platform::DeleteFileIfExists(journal);
}

void TCrawl::SettleJournals() {
  for (TProjectEntry* entry : FState.Projects().ActiveEntries()) {
    Attempt(JournalFile(*entry), [&] { SettleJournal(*entry); });
  }
}

std::unordered_set<std::string> TCrawl::PageJobIds() const {
  std::unordered_set<std::string> jobIds;
  for (const platform::DirEntry& file : platform::ListDirectory(FState.TempDir())) {
    if (!file.IsDir && IsPageFileName(file.Name)) jobIds.insert(file.Name.substr(0, 8));
  }
  return jobIds;
}

bool TCrawl::FailedBefore(const TProjectEntry& entry) const {
  const std::string journal = JournalFile(entry);
  for (const auto& failure : FFailures) {
    const std::string& item = failure.first;
    if (item == journal) return true;
    const std::string name = platform::ExtractFileName(item);
    if (item == FState.TempDir() + name && IsPageFileName(name) &&
        entry.Proj->Links.FindJobId(name.substr(0, 8))) {
      return true;
    }
  }
  return false;
}

void TCrawl::CompleteJobs() {
  const auto busy = FView.Busy();
  const std::unordered_set<std::string> pagesWaiting = PageJobIds();
  for (TProjectEntry* entry : FState.Projects().ActiveEntries()) {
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
    if (allDone && (!pending || FailedBefore(*entry))) {
      platform::DeleteFileIfExists(ProjectFile(*entry));
    }
  }
}

void TCrawl::DisableProject() {
  TProjectEntry* entry = FState.Selected();
  if (!entry) return;
  const std::string projectFile = ProjectFile(*entry);
  if (!platform::FileExists(projectFile)) return;
  const auto busy = FView.Busy();
  if (entry->Proj) {
    for (const TLink& link : entry->Proj->Links) {
      if (!link.Done) FJobs.Delete(link.JobId);
    }
  }
  const std::string journal = JournalFile(*entry);
  if (const auto entries = LoadJournal(journal)) {
    for (const TJournalEntry& link : *entries) FJobs.Delete(link.JobId);
  }
  platform::DeleteFileIfExists(journal);
  platform::DeleteFileIfExists(projectFile);
  FState.Projects().SetImageIndex(*entry, 0);
}

void TCrawl::DeleteProject() {
  TProjectEntry* entry = FState.Selected();
  if (!entry) return;
  DisableProject();
  FView.StopWatching();
  FState.SetCurrProject("");
  FState.ShowFile("about:blank", TPane::Picture);
  // Only ever a folder right inside the projects directory.
  if (IsProjectFolderName(entry->Caption)) {
    platform::DeleteToRecycleBin(FState.ProjDir() + entry->Caption);
  }
  FState.RemoveProject(*entry);
}

bool TCrawl::Attempt(const std::string& item, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    const std::string message = error.what();
    const bool reported = std::any_of(FFailures.begin(), FFailures.end(), [&](const auto& failure) {
      return failure.second == message;
    });
    FFailures[item] = message;
    if (reported) return false;
    throw;
  }
  FFailures.erase(item);
  return true;
}

void TCrawl::ForgetVanishedFailures() {
  // Pages and journals that are gone; the index page is rewritten, not read.
  std::erase_if(FFailures, [this](const auto& failure) {
    return failure.first != FState.IndexFile() && !platform::FileExists(failure.first);
  });
}

}  // namespace pictaro
