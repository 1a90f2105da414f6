/*
 * Drives a real main window through its actions, buttons, keys and handlers, and checks the status
 * texts, the browsers' locations, the files on disk and the message boxes that result. Project
 * folders, registry values and job states are mostly laid out before Start, because the window
 * takes them in as it is built. Answers to questions are queued in FAnswers.Yes, and what was
 * asked or reported is read back from FAnswers.Asked and FAnswers.Errors. A command that opens a
 * modal dialog blocks, so the callback that works the dialog is set up before the command runs.
 * Commands that open documents meet a script named xdg-open placed in PATH, which records the
 * target or fails on purpose.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <set>
#include <sstream>

#include "ads/AdImage.h"
#include "components/DirWatch.h"
#include "jobs/NMJobs.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "platform/gui/Application.h"
#include "platform/gui/WebBrowser.h"
#include "projects/Proj.h"
#include "shell/Main.h"
#include "shell/Product.h"
#include "shell/ProjDlg.h"
#include "shell/ZoomFrm.h"
#include "tests/FileBytes.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"
#include "tests/components/DropHelper.h"
#include "tests/shell/GuiTest.h"
#include "tests/shell/MainFormFixture.h"

namespace pictaro {
namespace {

// There is neither a settings file nor a project here, so the sizes and texts are the built-in
// ones.
TEST_F(MainForm, FirstRunBuildsItsLayoutAndWritesTheSettingsAtClose) {
  auto form = Start();
  EXPECT_EQ(form->windowTitle(), "Pictaro 1.12");
  EXPECT_EQ(form->findChild<QFrame*>("Panel2")->width(), 92);
  EXPECT_EQ(form->findChild<QFrame*>("Panel1")->height(), 67);
  EXPECT_EQ(form->ListView1->width(), 93);
  EXPECT_EQ(form->StatusText(0), "0 picture(s) of 0");
  EXPECT_EQ(form->IndexBrowser()->LocationUrl(), Program("PicIdx.htm"));
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), "about:blank");
  EXPECT_TRUE(FAnswers.Errors.empty());
  EXPECT_TRUE(FAnswers.Asked.empty());
  for (const char* name : {"SpeedButton1", "SpeedButton3", "SpeedButton4", "SpeedButton5"}) {
    EXPECT_EQ(form->findChild<QToolButton*>(name)->size(), QSize(25, 25)) << name;
  }
  EXPECT_EQ(form->findChild<QToolButton*>("SpeedButton4")->pos(), QPoint(8, 33));
  EXPECT_EQ(ActionNamed(*form, "Contents1")->shortcut(), QKeySequence(Qt::Key_F1));
  form->show();
  test::ProcessEvents();
  // The width is checked only after show and a round of events, when the layout has been applied.
  // The banner then ends at 74 + 468 = 542 of the panel's 544 pixels, and at 5 + 60 = 65 of its 67
  // in height.
  EXPECT_EQ(form->findChild<QFrame*>("Panel1")->width(), 544);
  EXPECT_EQ(form->AdImage1->geometry(), QRect(74, 5, 468, 60));
  EXPECT_TRUE(form->AdImage1->Started());
  test::Screenshot(*form, "main-window-first-run");

  form->close();
  // Read after close, as that is when the settings are written. For the first three keys only the
  // presence counts; the last two are checked with their values.
  const std::string settings = ReadBytes(Program("pictaro.ini"));
  for (const char* key : {"ProjDir=", "ImgExt=", "PageExt=", "ThumbSize=64", "ModernWeb=0"}) {
    EXPECT_NE(settings.find(key), std::string::npos) << key;
  }
}

// Dropping FRunning removes the window class that makes the download manager look as if it were
// running. It has to happen before Start, which does the check. No answer is queued, so the
// question gets a No.
TEST_F(MainForm, DownloadManagerNotRunningIsOfferedAndNoKeepsTheProgram) {
  FRunning.reset();
  auto form = Start();
  EXPECT_EQ(FAnswers.Asked, std::vector<std::string>{"Net Morvane is not running. Start it now?"});
  EXPECT_TRUE(FAnswers.Errors.empty());
  // The window goes on working after the No: its timer runs.
  EXPECT_TRUE(form->Timer1->isActive());
}

// The empty registry value leaves the program without a path to the download manager. The first
// error comes from the check at the start, the second from the attempt to start it after the Yes,
// so there are two errors but one question.
TEST_F(MainForm, DownloadManagerMissingIsReportedThenOfferedAndYesReportsItAgain) {
  FRunning.reset();
  platform::RegWriteString(platform::Hive::LocalMachine, AppPathsKey, "", "");
  FAnswers.Yes = {true};
  // The counter is shared by the tests, so only its change during this one is compared.
  const int terminations = test::TerminateRequests;
  Start();
  EXPECT_EQ(test::TerminateRequests, terminations + 1);
  ASSERT_EQ(FAnswers.Errors.size(), 2u);
  // The first 49 characters are the whole first line with its line break; the text after it is
  // left open.
  EXPECT_EQ(FAnswers.Errors[0].substr(0, 49), "This program requires Net Morvane 3.0 or higher.\n");
  EXPECT_EQ(FAnswers.Errors[1], FAnswers.Errors[0]);
  EXPECT_EQ(FAnswers.Asked.size(), 1u);
}

// MakeProject without an address makes only the folder, and the four bytes written next are no
// valid project file. One bad project must not keep the others from loading, so both are listed
// and "Good" stays active.
TEST_F(MainForm, AnUnreadableProjectIsReportedAndListedInactive) {
  MakeProject("Good", "http://host/good/");
  MakeProject("Bad");
  WriteBytes(Program("Projects/Bad/Project.dat"), "XXXX");
  auto form = Start();
  EXPECT_EQ(FAnswers.Errors, std::vector<std::string>{"Invalid stream format"});
  EXPECT_EQ(form->ListView1->count(), 2);
  EXPECT_FALSE(form->State().Projects().Find("Bad")->Active());
  EXPECT_TRUE(form->State().Projects().Find("Good")->Active());
}

// "Old" is a folder without a project file and therefore inactive: it can be explored and deleted,
// but there is nothing to disable.
TEST_F(MainForm, SelectionShowsTheStartUrlAndPopupFollowsIt) {
  MakeProject("Good", "http://host/good/");
  MakeProject("Old");
  auto form = Start();
  QAction* explore = ActionNamed(*form, "ExploreprojectMNU");
  QAction* disable = ActionNamed(*form, "Disableproject1");
  QAction* remove = ActionNamed(*form, "Deleteproject1");

  // The popup handler sets the enabled state of the commands, so it is called again after each
  // change of selection and before they are checked.
  form->PopupMenu1Popup();
  // Joined with "or" inside EXPECT_FALSE, this holds only if all three are disabled.
  EXPECT_FALSE(explore->isEnabled() || disable->isEnabled() || remove->isEnabled());

  Select(*form, "Good");
  EXPECT_EQ(form->State().CurrProject(), "Good");
  EXPECT_EQ(form->StatusText(1), "http://host/good/");
  EXPECT_EQ(form->DirWatch1->PathName(), Program("Projects/Good"));
  EXPECT_TRUE(form->DirWatch1->Active());
  form->PopupMenu1Popup();
  EXPECT_TRUE(explore->isEnabled() && disable->isEnabled() && remove->isEnabled());

  Select(*form, "Old");
  EXPECT_EQ(form->StatusText(1), "");
  form->PopupMenu1Popup();
  EXPECT_TRUE(explore->isEnabled());
  EXPECT_FALSE(disable->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
}

// The state file is named after 10000001, the job id MakeProject gives to the start page. State 8
// counts as finished without a failure, so the one job gives "1 of 1" and a share of 1.0. The
// inactive "Old" gets neither a share nor a tooltip.
TEST_F(MainForm, EachActiveProjectShowsHowFarItHasCome) {
  MakeProject("Good", "http://host/good/");
  MakeProject("Old");
  std::filesystem::create_directories(FNM / "Data/State");
  WriteBytes(FNM / "Data/State/10000001.nmc", "[STATE]\r\nState=8\r\n");
  auto form = Start();
  form->Timer1Timer();
  const QListWidgetItem* good = form->ListView1->findItems("Good", Qt::MatchExactly).front();
  const QListWidgetItem* old = form->ListView1->findItems("Old", Qt::MatchExactly).front();
  EXPECT_EQ(good->toolTip(), "0 of 0 pages and 0 of 0 pictures queued; 1 of 1 downloads finished");
  EXPECT_EQ(good->data(Qt::UserRole + 1).toDouble(), 1.0);
  EXPECT_FALSE(old->data(Qt::UserRole + 1).isValid());
  EXPECT_EQ(old->toolTip(), "");
}

// The list is toggled in three ways: by the handler, by the button and by the menu action. After
// each one the menu's check mark and the button must agree with the list, whichever of them
// started the change.
TEST_F(MainForm, TheListToggleHidesAndShowsTheListLeftOfTheSplitter) {
  auto form = Start();
  form->show();
  QWidget* splitter = form->findChild<QWidget*>("Splitter1");
  form->ProjectlistMNUClick();
  EXPECT_TRUE(form->ListView1->isHidden() && splitter->isHidden());
  EXPECT_FALSE(form->ProjectlistMNU->isChecked());
  EXPECT_FALSE(form->SpeedButton3->isChecked());

  form->SpeedButton3->click();
  test::ProcessEvents();
  EXPECT_FALSE(form->ListView1->isHidden() || splitter->isHidden());
  EXPECT_TRUE(form->ProjectlistMNU->isChecked());
  EXPECT_TRUE(form->SpeedButton3->isChecked());
  // The order from left to right is list, splitter, panel. Showing the widgets again must not put
  // the splitter on the wrong side of the list.
  EXPECT_LT(form->ListView1->x(), splitter->x());
  EXPECT_LT(splitter->x(), form->findChild<QFrame*>("Panel2")->x());

  form->ProjectlistMNU->trigger();
  EXPECT_TRUE(form->ListView1->isHidden());
  EXPECT_FALSE(form->SpeedButton3->isChecked());
}

// The index browser never leaves its page: an attempt to navigate it is diverted to the picture
// pane, or blanks that pane if the target is not a picture of the project. The file holds only a
// GIF signature, which is enough because just the locations are compared.
TEST_F(MainForm, AThumbnailClickShowsThePictureAndKeepsTheIndex) {
  MakeProject("Cats");
  WriteBytes(Program("Projects/Cats/tom.gif"), "GIF89a");
  auto form = Start();
  Select(*form, "Cats");
  const std::string index = form->IndexBrowser()->LocationUrl();

  form->IndexBrowser()->Navigate(Program("Projects/Cats/tom.gif"));
  EXPECT_EQ(form->IndexBrowser()->LocationUrl(), index);
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), Program("Projects/Cats/tom.gif"));

  form->IndexBrowser()->Navigate("http://host/elsewhere.html");
  EXPECT_EQ(form->IndexBrowser()->LocationUrl(), index);
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), "about:blank");
}

// WritePictures names its files from picture0.jpg to picture11.jpg, so picture3.jpg is among the
// twelve.
TEST_F(MainForm, AProjectOfPicturesShowsItsThumbnailsAndAClickedPicture) {
  MakeProject("Holidays", "http://host/holidays/");
  WritePictures(Program("Projects/Holidays"), 12);
  auto form = Start();
  form->show();
  Select(*form, "Holidays");
  EXPECT_EQ(form->StatusText(0), "12 picture(s) of 12");
  form->IndexBrowser()->Navigate(Program("Projects/Holidays/picture3.jpg"));
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), Program("Projects/Holidays/picture3.jpg"));
  test::ProcessEvents();
  // The condition is never true, so this simply runs events for the full half second and gives the
  // browsers time to draw before the screenshot.
  test::ProcessUntil([] { return false; }, std::chrono::milliseconds(500));
  test::Screenshot(*form, "main-window-project");

  // Runs while Viewfullscreen1Click is blocked. The click on Button1 at the end is needed to close
  // the viewer and let that call return.
  test::WhenModalShown([&](QWidget*) {
    FZoom->resize(800, 560);
    test::ProcessUntil([] { return false; }, std::chrono::milliseconds(300));
    test::Screenshot(*FZoom, "full-screen-view");
    FZoom->Button1->click();
  });
  form->Viewfullscreen1Click();
  EXPECT_EQ(FZoom->Browser()->LocationUrl(), Program("Projects/Holidays/picture3.jpg"));
}

// No picture has been chosen, so the viewer must open on a blank page and still be closable by
// key.
TEST_F(MainForm, FullScreenBeforeAnyClickIsBlankAndEscCloses) {
  auto form = Start();
  bool wasVisible = false;
  // The timer fires inside the viewer's own event loop, once Viewfullscreen1Click has opened it.
  // The browser is given the focus first, because Esc has to work while the browser holds it.
  QTimer::singleShot(0, [&] {
    wasVisible = FZoom->isVisible();
    FZoom->Browser()->setFocus();
    test::PressKey(FZoom, Qt::Key_Escape);
  });
  form->Viewfullscreen1Click();
  EXPECT_TRUE(wasVisible);
  EXPECT_FALSE(FZoom->isVisible());
  EXPECT_EQ(FZoom->Browser()->LocationUrl(), "about:blank");
  EXPECT_EQ(FZoom->Button1->text(), "&Close");
  FZoom->resize(800, 600);
  // The button follows the right edge: in a window 800 wide it stands at 800 - 47 - 30 = 723.
  EXPECT_EQ(FZoom->Button1->x(), 800 - 47 - 30);
}

// The dropped data carries the three addresses both as plain text and as a URI list. One dialog
// opens, filled with the first address; the callback closes it, so no project is made.
TEST_F(MainForm, ThreeUrlsDroppedOnTheListOpenTheNewProjectDialogWithTheFirst) {
  auto form = Start();
  QMimeData data;
  data.setText("http://one.example/a.html\nhttp://two.example/\nhttp://three.example/");
  test::SetUriList(data,
                   {"http://one.example/a.html", "http://two.example/", "http://three.example/"});
  QString shown;
  QWidget* dialog = nullptr;
  test::WhenModalShown([&](QWidget* modal) {
    dialog = modal;
    shown = FProjDialog->Edit1->text();
    modal->close();
  });
  const test::DropResult result = test::DropMimeData(form->ListView1, data);
  EXPECT_TRUE(result.Dropped);
  // The drop itself is already over when it returns, but the dialog may open later, so events run
  // until the callback has seen it.
  test::ProcessUntil([&] { return dialog != nullptr; });
  EXPECT_EQ(dialog, FProjDialog);
  EXPECT_EQ(shown, "http://one.example/a.html");
  EXPECT_TRUE(FAnswers.Asked.empty());  // no running check after a drop
}

// Each command asks one question, so two answers are queued for the two calls, in that order.
TEST_F(MainForm, NoToDisableOrDeleteChangesNothing) {
  MakeProject("Cats", "http://host/cats/");
  auto form = Start();
  Select(*form, "Cats");
  FAnswers.Yes = {false, false};
  form->Disableproject1Click();
  form->Deleteproject1Click();
  EXPECT_EQ(FAnswers.Asked,
            (std::vector<std::string>{"Disable this project?", "Delete this project?"}));
  EXPECT_TRUE(form->State().Projects().Find("Cats")->Active());
  // The project file is what makes a project active, so it must survive the No. After the Yes
  // further down the file is gone and the project is inactive.
  EXPECT_TRUE(platform::FileExists(Program("Projects/Cats/Project.dat")));
  EXPECT_EQ(form->ListView1->count(), 1);

  FAnswers.Yes = {true};
  form->Disableproject1Click();
  EXPECT_FALSE(form->State().Projects().Find("Cats")->Active());
  EXPECT_FALSE(platform::FileExists(Program("Projects/Cats/Project.dat")));
}

// The text belongs to an active project, so it must go at once, without a new selection.
TEST_F(MainForm, DisableClearsTheStartPageFromTheStatusBar) {
  MakeProject("Cats", "http://host/cats/");
  auto form = Start();
  Select(*form, "Cats");
  EXPECT_EQ(form->StatusText(1), "http://host/cats/");
  FAnswers.Yes = {true};
  form->Disableproject1Click();
  EXPECT_EQ(form->StatusText(1), "");
}

// The data folder is moved below the test's own, so that the deleted projects do not land in the
// trash of the user who runs the tests.
TEST_F(MainForm, AfterADeleteThePanesShowTheNextSelectionOrNothing) {
  setenv("XDG_DATA_HOME", (FConfig / "share").c_str(), 1);
  MakeProject("Cats", "http://host/cats/");
  MakeProject("Dogs", "http://host/dogs/");
  WriteBytes(Program("Projects/Cats/cat.jpg"), "picture");
  auto form = Start();
  // Reads the page from disk on each call, so the same check serves before and after the delete.
  const auto indexLists = [&](const std::string& name) {
    return ReadBytes(Program("PicIdx.htm")).find(name) != std::string::npos;
  };
  Select(*form, "Cats");
  // Without the picture on the page to begin with, its absence after the delete would prove
  // nothing.
  ASSERT_TRUE(indexLists("cat.jpg"));
  // The first answer is for "Cats", the second for "Dogs" at the end of the test.
  FAnswers.Yes = {true, true};
  form->Deleteproject1Click();
  EXPECT_FALSE(indexLists("cat.jpg"));
  EXPECT_EQ(form->IndexBrowser()->LocationUrl(), Program("PicIdx.htm"));
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), "about:blank");
  // Whatever the list selects now is what the panes show.
  const auto selected = form->ListView1->selectedItems();
  // Whether the list moves its selection to "Dogs" or clears it is left open. What counts is that
  // the current project and the status texts agree with the selection.
  if (selected.isEmpty()) {
    EXPECT_EQ(form->State().CurrProject(), "");
    EXPECT_EQ(form->StatusText(0), "0 picture(s) of 0");
    EXPECT_EQ(form->StatusText(1), "");
  } else {
    EXPECT_EQ(form->State().CurrProject(), "Dogs");
    EXPECT_EQ(form->StatusText(1), "http://host/dogs/");
  }
  // The last one: nothing is left to show.
  Select(*form, "Dogs");
  form->Deleteproject1Click();
  EXPECT_EQ(form->ListView1->count(), 0);
  EXPECT_EQ(form->State().CurrProject(), "");
  EXPECT_EQ(form->StatusText(0), "0 picture(s) of 0");
  EXPECT_EQ(form->StatusText(1), "");
}

// The key has to go the whole way from the list to the question and the delete. The window is made
// active and the list given the focus first, so that the key is handled as if typed there.
TEST_F(MainForm, TheDeleteKeyOnTheListDeletesTheSelectedProject) {
  MakeProject("Cats");
  const std::string trash = FConfig / "share";
  setenv("XDG_DATA_HOME", trash.c_str(), 1);
  auto form = Start();
  form->show();
  QApplication::setActiveWindow(form);
  Select(*form, "Cats");
  form->ListView1->setFocus();
  FAnswers.Yes = {true};
  QTest::keyClick(form->ListView1, Qt::Key_Delete);
  EXPECT_EQ(FAnswers.Asked, std::vector<std::string>{"Delete this project?"});
  EXPECT_EQ(form->ListView1->count(), 0);
  EXPECT_FALSE(std::filesystem::exists(Program("Projects/Cats")));
  // Trash/files below the data folder is where the desktop trash keeps deleted items, so the
  // project was moved and not erased.
  EXPECT_TRUE(std::filesystem::exists(trash + "/Trash/files/Cats"));
  EXPECT_EQ(form->State().CurrProject(), "");
}

TEST_F(MainForm, CommandsOpenTheirDialogs) {
  auto form = Start();
  int opened = 0;
  // Arms the callback for one dialog only, so it is called again before each command.
  const auto closeWhenShown = [&] {
    test::WhenModalShown([&](QWidget* modal) {
      ++opened;
      modal->close();
    });
  };
  closeWhenShown();
  form->findChild<QToolButton*>("SpeedButton1")->click();
  closeWhenShown();
  ActionNamed(*form, "Sampleproject1")->trigger();
  // The dialog object outlives its closing, so the name filled in by the sample command can still
  // be read.
  EXPECT_EQ(FProjDialog->Edit2->text(), "Sample Project");
  EXPECT_EQ(opened, 2);
}

// A stand-in for xdg-open, first in PATH: it notes what it was asked to open.
class OpenedDocuments {
 public:
  // PATH must be set, since a std::string cannot be made from a null pointer. Its value is kept
  // for the destructor.
  OpenedDocuments() : FPath(std::getenv("PATH")) {
    const std::string script = FBin / "xdg-open";
    // The script appends one line per call, so several openers add to the same file instead of
    // replacing it. The "/" binds before the "+", so the full path ends up between the quotes.
    WriteBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + FBin / "opened" + "\"\n");
    chmod(script.c_str(), 0755);
    // The script's folder goes in front of the old value, so other programs are still found.
    setenv("PATH", (FBin.Path() + ":" + FPath).c_str(), 1);
  }
  // Runs before the members are destroyed, so PATH no longer names the script's folder when that
  // folder is removed.
  ~OpenedDocuments() { setenv("PATH", FPath.c_str(), 1); }
  // The targets opened, in the order of their text (each opener runs on its
  // own), once count of them arrived and a moment for any further one passed.
  std::multiset<std::string> Await(int count) {
    // The result is not checked: if too few targets arrive in time, the caller's comparison fails
    // and shows those that did.
    test::ProcessUntil([&] { return Targets().size() >= static_cast<size_t>(count); });
    test::ProcessUntil([] { return false; }, std::chrono::milliseconds(300));
    return Targets();
  }

 private:
  std::multiset<std::string> Targets() const {
    // A multiset keeps duplicates, so a target opened twice shows up as an error.
    std::multiset<std::string> targets;
    std::istringstream lines(ReadBytes(FBin / "opened"));
    for (std::string line; std::getline(lines, line);) targets.insert(line);
    return targets;
  }
  TempDir FBin;
  std::string FPath;
};

TEST_F(MainForm, HelpWebSiteFeedbackAndSupportOpenWithTheUsersPrograms) {
  OpenedDocuments opened;
  auto form = Start();
  form->show();
  QApplication::setActiveWindow(form);
  form->SetWebSite("http://site.example");
  QTest::keyClick(form, Qt::Key_F1);
  ActionNamed(*form, "Website1")->trigger();
  ActionNamed(*form, "Feedback1")->trigger();
  ActionNamed(*form, "Emailsupportcenter1")->trigger();
  EXPECT_EQ(
      opened.Await(4),
      (std::multiset<std::string>{
          Program("pictaro.htm"), "http://site.example", "http://site.example/Pictaro/guestbk.html",
          std::string("mailto:") + SupportEmail + "?subject=Pictaro 1.12 support request"}));
}

// Two failures are told apart: no opener can be started, which throws during the command, and an
// opener that starts and then fails, which is reported later in the error box. Both messages must
// begin with the target's name.
TEST_F(MainForm, WhatCannotBeOpenedIsReportedByName) {
  const std::string path = std::getenv("PATH");
  auto form = Start();
  form->SetWebSite("http://site.example");
  const std::vector<std::pair<const char*, std::string>> commands = {
      {"Contents1", Program("pictaro.htm")},
      {"Website1", "http://site.example"},
      {"Feedback1", "http://site.example/Pictaro/guestbk.html"},
      {"Emailsupportcenter1",
       std::string("mailto:") + SupportEmail + "?subject=Pictaro 1.12 support request"}};
  // No opener at all: said at once.
  TempDir empty;
  // An empty folder as the whole of PATH leaves no xdg-open to be found.
  setenv("PATH", empty.Path().c_str(), 1);
  for (const auto& [command, target] : commands) {
    SCOPED_TRACE(command);
    std::string error = "no error";
    try {
      ActionNamed(*form, command)->trigger();
    } catch (const Exception& e) {
      error = e.Message();  // reaches the error box through the application
    }
    // Searching from position 0 backwards makes this a test of the beginning only; the reason
    // after the colon may vary.
    EXPECT_EQ(error.rfind("Cannot open " + target + ": ", 0), 0u) << error;
  }
  // An opener that fails: said once it has ended.
  TempDir failing;
  WriteBytes(failing / "xdg-open", "#!/bin/sh\nexit 3\n");
  chmod((failing / "xdg-open").c_str(), 0755);
  setenv("PATH", (failing.Path() + ":" + path).c_str(), 1);
  for (const auto& [command, target] : commands) {
    SCOPED_TRACE(command);
    // Emptied for each command, so the count of one below refers to this command alone.
    FAnswers.Errors.clear();
    ActionNamed(*form, command)->trigger();
    // The failure is known only after the script has exited, so events have to run until the box
    // appears.
    EXPECT_TRUE(test::ProcessUntil([&] { return !FAnswers.Errors.empty(); }));
    ASSERT_EQ(FAnswers.Errors.size(), 1u);
    EXPECT_EQ(FAnswers.Errors[0].rfind("Cannot open " + target + ": ", 0), 0u)
        << FAnswers.Errors[0];
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(MainForm, WithoutADownloadManagerTheMessageLoopEndsOnceTheBoxesAreAnswered) {
  FRunning.reset();
  platform::RegWriteString(platform::Hive::LocalMachine, AppPathsKey, "", "");
  // Each box runs its own loop while it waits for its answer, as a real one does.
  FAnswers.OnBox = [] { test::ProcessEvents(std::chrono::milliseconds(100)); };
  // The real end, not the tests' recorder.
  const auto recorder = gui::SetTerminateHandler(nullptr);
  // The request to end comes while the window is being built, before any message loop runs. The
  // loop started below must still notice it and return at once with 0.
  Start();
  ASSERT_EQ(FAnswers.Errors.size(), 1u);
  EXPECT_EQ(FAnswers.Asked, std::vector<std::string>{"Net Morvane is not running. Start it now?"});
  // A loop that would run on for ever is ended by this guard with another code.
  QTimer guard;
  // Started once, the guard covers both loops. Its code 99 differs from the expected 0, so a hang
  // shows up as a failed comparison.
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(std::chrono::seconds(20));
  EXPECT_EQ(gui::RunMessageLoop(), 0);

  // Asked to end while the loop runs and a box is open: the box still gets its
  // answer, then the loop ends.
  bool boxWaitedItsTime = false;
  // The end is requested while the box is open. The timer needs 150 ms of the 300 ms the box
  // waits, so the flag stays false if the request cuts the wait short.
  FAnswers.OnBox = [&] {
    gui::Terminate();
    QTimer::singleShot(150, [&] { boxWaitedItsTime = true; });
    test::ProcessEvents(std::chrono::milliseconds(300));
  };
  // Queued, so that the box opens from inside the message loop and not before it.
  QTimer::singleShot(0, [] { gui::ShowErrorBox("Failed to load ADVERT.DLL."); });
  EXPECT_EQ(gui::RunMessageLoop(), 0);
  EXPECT_TRUE(boxWaitedItsTime);
  gui::SetTerminateHandler(recorder);
}

// The key goes to a second window that has no help command of its own. Waiting for one target and
// a moment longer also shows that the page is opened just once.
TEST_F(MainForm, AHelpRequestFromAnyWindowOpensTheHelpPage) {
  OpenedDocuments opened;
  auto form = Start();
  QDialog other(form);
  other.show();
  QApplication::setActiveWindow(&other);
  QTest::keyClick(&other, Qt::Key_F1);
  EXPECT_EQ(opened.Await(1), std::multiset<std::string>{Program("pictaro.htm")});
}

TEST_F(MainForm, AnErrorThatEscapesAHandlerIsShownInTheErrorBox) {
  auto form = Start();
  // Thrown from a timer, the exception passes through event delivery and not through a call made
  // by the test, so only the application can catch it.
  QTimer::singleShot(0, form, [] { throw Exception("Cannot open file x"); });
  test::ProcessEvents();
  EXPECT_EQ(FAnswers.Errors, std::vector<std::string>{"Cannot open file x"});
}

TEST_F(MainForm, SettingsThatCannotBeWrittenAreReportedAndTheWindowStillCloses) {
  auto form = Start();
  form->show();
  // A folder with the name of the settings file makes the write fail whatever rights the user has.
  // It is created after Start, so it affects only the saving at close.
  std::filesystem::create_directory(Program("pictaro.ini"));
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(FAnswers.Errors,
            std::vector<std::string>{"Unable to write to " + Program("pictaro.ini")});
}

}  // namespace
}  // namespace pictaro
