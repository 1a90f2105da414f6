// The crawl: every tick of the main window's page timer turns the pages the
// download manager delivered into the Temp folder into new jobs of their
// projects; at close the finished jobs are retired, and with them the projects
// whose jobs are all finished; Disable and Delete retire or remove a project at
// once. Works on the main window's state and project list; what must be shown
// is asked of the main view, and the download manager is reached through a job
// queue.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "crawl/Journal.h"
#include "crawl/LinkFilter.h"
#include "html/HtmlPars.h"
#include "html/Url.h"
#include "jobs/JobQueue.h"
#include "shell/core/MainState.h"

namespace pictaro {

class TCrawl {
 public:
  // errorShowing: whether the application's error box is open; a tick that
  // starts meanwhile does nothing.
  TCrawl(TMainState& state, TMainView& view, TJobQueue& jobs,
         std::function<bool()> errorShowing = {});
  TCrawl(const TCrawl&) = delete;
  TCrawl& operator=(const TCrawl&) = delete;

  // One tick of the page timer: the delivered pages, then the index page when
  // the shown project's folder changed. Does nothing before start-up has set
  // the folders and read the settings, or while an error box is open. An error
  // while a page is processed ends the tick there and reaches the caller; the
  // page waits for a later tick, where the same error of the same page is not
  // reported again.
  void Timer1Timer();
  // Finishes every journal of an active project (also done by each tick).
  // Start-up calls it once the projects are listed.
  void RecoverProjects();
  // Every page file of the Temp folder, each deleted once processed.
  void ProcessPages();
  // One page file (its name, without folder).
  void ProcessPage(const std::string& fileName);
  // The first active entry whose project has a link with the job identifier.
  TProjectEntry* FindProjectByJob(const std::string& jobId);

  // At close: the finished jobs of every active project are deleted, and a
  // project whose jobs are all finished is retired (its Project.dat deleted).
  void CompleteJobs();
  // The selected project's outstanding jobs withdrawn and the project retired.
  void DisableProject();
  // The selected project disabled, its folder moved to the trash and its entry
  // removed (after the user confirmed).
  void DeleteProject();

  // Page files are "JobId.htm" in the Temp folder.
  static bool IsPageFileName(const std::string& name);

 private:
  std::string ProjectFile(const TProjectEntry& entry) const;
  std::string JournalFile(const TProjectEntry& entry) const;
  void ProcessPageOf(TProjectEntry& entry, const std::string& fileName);
  void SettleJournal(TProjectEntry& entry);
  void SettleJournals();
  void SubmitNew(const TNMJob& job);
  static void AddLink(TProj& proj, const TJournalEntry& added);
  TNMJob RebuildJob(const std::string& projectName, const TJournalEntry& entry) const;
  // The job identifiers of the delivered pages.
  std::unordered_set<std::string> PageJobIds() const;
  // A failure of one of the project's pages or of its journal was reported.
  bool FailedBefore(const TProjectEntry& entry) const;
  bool Attempt(const std::string& item, const std::function<void()>& step);
  void ForgetVanishedFailures();

  TMainState& FState;
  TMainView& FView;
  TJobQueue& FJobs;
  std::function<bool()> FErrorShowing;
  THtmlParser HtmlParser1;
  TUrl FUrl;
  // Items (page and journal files) whose last failure was reported, with its
  // message.
  std::map<std::string, std::string> FFailures;
};

}  // namespace pictaro
