// The crawl engine: the pages the download manager delivered into the Temp
// folder become new jobs of their projects; at close the finished jobs are
// retired, and with them the projects whose jobs are all finished; Disable and
// Delete retire or remove a project at once. It works on the project list and
// the crawl's settings, and reaches the download manager through a job queue;
// it shows nothing.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "crawl/CrawlSettings.h"
#include "crawl/Journal.h"
#include "crawl/LinkFilter.h"
#include "crawl/ReportOnce.h"
#include "html/HtmlPars.h"
#include "html/Url.h"
#include "jobs/JobQueue.h"
#include "projects/ProjectList.h"

namespace pictaro {

class TCrawl {
 public:
  TCrawl(TProjectList& projects, const TCrawlSettings& settings, TJobQueue& jobs);
  TCrawl(const TCrawl&) = delete;
  TCrawl& operator=(const TCrawl&) = delete;

  // Finishes every journal of an active project (each round of pages does it
  // too). Start-up calls it once the projects are listed.
  void RecoverProjects();
  // Every page file of the Temp folder, each deleted once processed. An error
  // while a page is processed ends the round there and reaches the caller; the
  // page waits for a later round, where the same error of the same page is not
  // reported again.
  void ProcessPages();
  // One page file (its name, without folder).
  void ProcessPage(const std::string& fileName);
  // The first active entry whose project has a link with the job identifier.
  TProjectEntry* FindProjectByJob(const std::string& jobId);

  // At close: the finished jobs of every active project are deleted, and a
  // project whose jobs are all finished is retired (its Project.dat deleted).
  void CompleteJobs();
  // The project's outstanding jobs withdrawn and the project retired; nothing
  // happens to a project whose Project.dat is gone already.
  void DisableProject(TProjectEntry& entry);
  // The project disabled and its folder moved to the trash. The entry stays
  // in the list for the caller to remove.
  void DeleteProject(TProjectEntry& entry);
  // Every failed job of an active project handed to the download manager
  // again, each under a new job identifier, for the same address into the same
  // place (a page into the Temp folder as the new identifier's page, a picture
  // into the project folder under its file name). The counters stay as they
  // are: the links were counted when they were added. Project.dat is saved
  // with the new identifiers, on disk before the old jobs' files are deleted.
  // A failed job whose job file is gone cannot be told page or picture and is
  // left as it is. A submission that fails ends the round there and reaches
  // the caller; the jobs submitted before it are kept. Returns how many jobs
  // were submitted again.
  int RetryFailed(TProjectEntry& entry);

  // A page file is any file of the Temp folder named "*.htm" (in any letter
  // case); its name without the extension is the job identifier it was
  // delivered for. Only a page whose name is the identifier of an active
  // project's job is read.
  static bool IsPageFileName(const std::string& name);

 private:
  std::string ProjectFile(const TProjectEntry& entry) const;
  std::string JournalFile(const TProjectEntry& entry) const;
  static std::string PageJobId(const std::string& pageFileName);
  // The active project that asked for the page; none for a page whose name is
  // no valid job identifier or no active project's.
  TProjectEntry* FindProjectOfPage(const std::string& pageFileName);
  void ProcessPageOf(TProjectEntry& entry, const std::string& fileName);
  void SettleJournal(TProjectEntry& entry);
  void SettleJournals();
  void SubmitNew(const TNMJob& job);
  static void AddLink(TProj& proj, const TJournalEntry& added);
  TNMJob RebuildJob(const std::string& projectName, const TJournalEntry& entry) const;
  TNMJob RetryJob(const std::string& projectName, const TLink& link,
                  const TJobTarget& failed) const;
  // The job identifiers of the delivered pages.
  std::unordered_set<std::string> PageJobIds() const;

  TProjectList& FProjects;
  const TCrawlSettings& FSettings;
  TJobQueue& FJobs;
  THtmlParser HtmlParser1;
  TUrl FUrl;
  // Pages and journals whose last attempt failed, grouped by project.
  TReportOnce FFailures;
};

}  // namespace pictaro
