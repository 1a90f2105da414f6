// What the main window shows of failed downloads, its Retry command, and the
// project a dialog creates brought into view.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "components/DirWatch.h"
#include "platform/Files.h"
#include "shell/ProgressDelegate.h"
#include "tests/components/DropHelper.h"
#include "tests/shell/GuiTest.h"
#include "tests/shell/MainFormFixture.h"

namespace pictaro {
namespace {

// One address serves as the project's link, the job's location and the address in the log line, so
// the three always agree.
constexpr const char* StartUrl = "http://127.0.0.1:1/good/";

// Adds to the shared fixture the traces a finished download leaves on disk. The window is expected
// to read these files, so a test writes them before it calls Start.
class MainFormFailures : public MainForm {
 protected:
  // The base constructor has already made FNM, so the folders can go below it. EndedJob writes
  // into them and creates none itself.
  MainFormFailures() {
    for (const char* folder : {"Data/Jobs", "Data/State", "Data/Partial"}) {
      std::filesystem::create_directories(FNM / folder);
    }
    // New jobs are 20000001 on; the tests' own are 1000000X.
    platform::RegWriteDword(platform::Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID",
                            0x20000000);
  }
  // A job the download manager ended: its job file, state file and log.
  void EndedJob(const std::string& jobId, int state, const std::string& localFolder,
                const std::string& localFile, const std::string& logLine = "") {
    // LocID names the entry of [LOCATIONS] that holds the address, so both numbers must change
    // together. It is a different number from the job's own id, which appears only in the file
    // name.
    WriteBytes(
        FNM / ("Data/Jobs/" + jobId + ".nmj"),
        "[LOCATIONS]\r\n10000009=" + std::string(StartUrl) +
            "\r\n[SETTINGS]\r\nLocID=10000009\r\nTitle=<Pictaro: Good>\r\nLocalFile=" + localFile +
            "\r\nLocalFolder=" + localFolder + "\r\nReferer=\r\nUserAgent=Pictaro/1.1\r\n");
    WriteBytes(FNM / ("Data/State/" + jobId + ".nmc"),
               "[STATE]\r\nState=" + std::to_string(state) + "\r\n");
    // Without a log line there is no log file at all, rather than an empty one.
    if (!logLine.empty()) WriteBytes(FNM / ("Data/State/" + jobId + ".nml"), logLine + "\n");
  }
  static bool Lists(QMenu* menu, QAction* action) { return menu->actions().contains(action); }
};

// MakeProject gives the project's link the job id 10000001, and the ended job carries the same id;
// that match is what ties the failure to the project. "Old" gets a folder but no project file, so
// it has nothing to retry.
TEST_F(MainFormFailures, AFailedStartPageIsShownWithItsReasonAndRetriedFromEitherMenu) {
  MakeProject("Good", StartUrl);
  MakeProject("Old");
  EndedJob("10000001", 7, Program("Temp/"), "10000001.htm",
           "2026-12-15 10:00:02 failed " + std::string(StartUrl) +
               " (HTTP 0, 0 bytes, 0.00 s): Connection refused");
  auto form = Start();
  QMenu* file = form->menuBar()->actions().at(0)->menu();
  ASSERT_TRUE(form->Retryfailed1);
  EXPECT_EQ(form->Retryfailed1->text(), "&Retry failed downloads");
  EXPECT_TRUE(Lists(file, form->Retryfailed1));
  EXPECT_TRUE(Lists(form->PopupMenu1, form->Retryfailed1));
  // Nothing is selected yet, so the command has no project to work on.
  EXPECT_FALSE(form->Retryfailed1->isEnabled());

  Select(*form, "Good");
  const std::string failed = std::string(StartUrl) + " \u2014 the start page failed";
  // The reason is the tail of the log line written above, after the bracketed figures.
  EXPECT_EQ(form->StatusText(1), failed + ": Connection refused");
  // The handler is called directly, so the progress is worked out now and not when the timer next
  // fires.
  form->Timer1Timer();
  const QListWidgetItem* good = form->ListView1->findItems("Good", Qt::MatchExactly).front();
  // A failed download counts as finished too: the one job gives "1 of 1" and "1 failed", and the
  // failed share is 1 / 1 = 1.0.
  EXPECT_EQ(good->toolTip(),
            "0 of 0 pages and 0 of 0 pictures queued; 1 of 1 downloads finished, 1 failed");
  EXPECT_EQ(good->data(TProgressDelegate::FailedRole).toDouble(), 1.0);
  form->PopupMenu1Popup();
  EXPECT_TRUE(form->Retryfailed1->isEnabled());
  test::Screenshot(*form, "failed-start-page");

  // Another project selected: nothing to retry there.
  Select(*form, "Old");
  EXPECT_FALSE(form->Retryfailed1->isEnabled());
  Select(*form, "Good");

  form->Retryfailed1->trigger();
  EXPECT_TRUE(FAnswers.Errors.empty()) << FAnswers.Errors.front();
  EXPECT_FALSE(platform::FileExists(FNM / "Data/Jobs/10000001.nmj"));
  EXPECT_FALSE(platform::FileExists(FNM / "Data/State/10000001.nml"));
  // The project is read back from disk, which shows that the retry saved the new job id and did
  // not just keep it in memory.
  const auto proj = LoadProject(Program("Projects/Good/Project.dat"));
  const std::string retried = proj->Links.Items(0).JobId;
  EXPECT_NE(retried, "10000001");
  EXPECT_TRUE(platform::FileExists(FNM / ("Data/Jobs/" + retried + ".nmj")));
  EXPECT_EQ(GetJobState(retried), jsQueued);
  // With the new job queued the text is the bare address again, without the failure after it.
  EXPECT_EQ(form->StatusText(1), StartUrl);
  EXPECT_FALSE(form->Retryfailed1->isEnabled());
  EXPECT_TRUE(FAnswers.Asked.empty());  // the download manager runs: nothing offered
}

TEST_F(MainFormFailures, AProjectTheDialogCreatesIsSelected) {
  MakeProject("Old");
  auto form = Start();
  // The callback is set up first because NewProject1Click returns only after the dialog has
  // closed.
  test::WhenModalShown([&](QWidget*) {
    FProjDialog->Edit2->setText("Cats");
    FProjDialog->Edit1->setText("http://host/cats/");
    QTest::mouseClick(FProjDialog->OKBtn, Qt::LeftButton);
  });
  form->NewProject1Click();
  EXPECT_EQ(FProjDialog->result(), QDialog::Accepted);
  ASSERT_NE(form->ListView1->currentItem(), nullptr);
  EXPECT_EQ(form->ListView1->currentItem()->text(), "Cats");
  EXPECT_TRUE(form->ListView1->currentItem()->isSelected());
  EXPECT_EQ(form->State().CurrProject(), "Cats");
  EXPECT_EQ(form->StatusText(1), "http://host/cats/");
  EXPECT_EQ(form->DirWatch1->PathName(), Program("Projects/Cats"));

  // Cancelled: the selection stays.
  test::WhenModalShown([&](QWidget* modal) { modal->close(); });
  form->NewProject1Click();
  EXPECT_EQ(form->State().CurrProject(), "Cats");
}

// Only the name is typed here; the address field is left as the drop filled it.
TEST_F(MainFormFailures, AProjectMadeFromADroppedAddressIsSelected) {
  auto form = Start();
  QMimeData data;
  test::SetUriList(data, {"http://one.example/a.html"});
  bool done = false;
  test::WhenModalShown([&](QWidget*) {
    FProjDialog->Edit2->setText("Dropped");
    QTest::mouseClick(FProjDialog->OKBtn, Qt::LeftButton);
    done = true;
  });
  test::DropMimeData(form->ListView1, data);
  // The drop may return before the dialog has opened, so the test waits until the callback has run
  // and the dialog is gone. One more round of events follows before the selection is read.
  test::ProcessUntil([&] { return done && !FProjDialog->isVisible(); });
  test::ProcessEvents();
  EXPECT_EQ(form->State().CurrProject(), "Dropped");
}

}  // namespace
}  // namespace pictaro
