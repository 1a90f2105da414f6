/*
 * Works the new-project dialog through its own widgets, over a real main window state whose view
 * and jobs only record what reaches them. A test types a name and a start page, clicks OK, and
 * then either reads the project back from disk or looks at the recorded errors, questions and
 * jobs. The fixture sets up folders and settings before it fills in the dialog's defaults, and
 * keeps all files in temporary folders. One dialog serves several clicks in some tests, so what an
 * earlier click left behind matters to the next.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "projects/Proj.h"
#include "shell/ProjDlg.h"
#include "shell/core/MainState.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"
#include "tests/jobs/FakeJobs.h"
#include "tests/shell/GuiTest.h"
#include "tests/shell/RecordingView.h"

namespace pictaro {
namespace {

using test::TempDir;

// The dialog over a started main window state, with jobs recorded instead of
// written.
class ProjDialog : public testing::Test {
 protected:
  // FState and FDialog are already built when this body runs, so the redirected configuration
  // folder applies to the calls below it. The dialog is filled and shown last, over a state that
  // has its folders and settings.
  ProjDialog() {
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
    FState.SetUpFolders();
    FState.LoadSettings();
    FDialog.SetDefaults();
    FDialog.show();
  }
  // OK as a click: an error goes through the application to the error box.
  void ClickOK() { QTest::mouseClick(FDialog.OKBtn, Qt::LeftButton); }
  // Reads the stored file, not the dialog, so the checks see what was really written. The
  // project's name is also its folder's name under Projects.
  std::unique_ptr<TProj> Saved(const std::string& name) {
    return LoadProject(FProgram / ("Projects/" + name + "/Project.dat"));
  }

  // The order matters: FState is given the folder, the view and the jobs, and FDialog is given
  // FState. Members are built from top to bottom and destroyed in reverse, so the dialog goes
  // before the state it refers to.
  TempDir FProgram, FConfig;
  test::GuiAnswers FAnswers;
  test::RecordingView FView;
  test::FakeJobs FJobs;
  TMainState FState{FView, FProgram.Path(), "pictaro", FJobs};
  TProjDialog FDialog{nullptr, FState};
};

// Edit2 takes the project's name and Edit1 its start page. The stored link must carry the id of
// the submitted job, which ties the project file to the download, and that job saves into the
// temporary folder rather than the project's own.
TEST_F(ProjDialog, DefaultsCreateAProjectWithOneLinkAndTheFirstPageJob) {
  EXPECT_EQ(FDialog.Edit1->text(), "http://");
  EXPECT_EQ(FDialog.size(), QSize(413, 221));
  test::Screenshot(FDialog, "new-project-dialog");
  FDialog.Edit2->setText("Cats");
  FDialog.Edit1->setText("http://host/cats/");
  ClickOK();
  EXPECT_TRUE(FAnswers.Errors.empty());
  EXPECT_EQ(FDialog.result(), QDialog::Accepted);
  const auto proj = Saved("Cats");
  ASSERT_EQ(proj->Links.Count(), 1);
  EXPECT_EQ(proj->Links.Items(0).Url, "http://host/cats/");
  EXPECT_EQ(proj->Links.Items(0).JobId, FJobs.Submitted.at(0).JobId);
  EXPECT_EQ(FJobs.Submitted.at(0).LocalFolder, FState.TempDir());
  EXPECT_TRUE(proj->ScanUpper);
  EXPECT_EQ(proj->MaxLevels, 2);
  EXPECT_EQ(proj->MaxPages, 20);
  EXPECT_EQ(proj->MaxImages, 60);
  ASSERT_NE(FState.Projects().Find("Cats"), nullptr);
  EXPECT_TRUE(FState.Projects().Find("Cats")->Active());
}

TEST_F(ProjDialog, AnHttpsStartPageAsksToTurnTheOptionOn) {
  FDialog.Edit2->setText("Secure");
  FDialog.Edit1->setText("https://host/cats/");
  // No answer is queued here, and that counts as No.
  ClickOK();  // No: the dialog stays open with its message
  EXPECT_EQ(FAnswers.Asked, std::vector<std::string>{ModernWebQuestion});
  EXPECT_EQ(FAnswers.Errors, std::vector<std::string>{"Invalid URL"});
  EXPECT_NE(FDialog.result(), QDialog::Accepted);
  EXPECT_FALSE(FState.ModernWeb());
  EXPECT_EQ(FDialog.Edit1->text(), "https://host/cats/");

  // The queued Yes serves the second click. The question is put again, making two, while the error
  // count stays at the one from the first click.
  FAnswers.Yes.push_back(true);
  ClickOK();
  EXPECT_EQ(FAnswers.Asked.size(), 2u);
  EXPECT_EQ(FAnswers.Errors.size(), 1u);
  EXPECT_EQ(FDialog.result(), QDialog::Accepted);
  EXPECT_TRUE(FState.ModernWeb());
  EXPECT_EQ(Saved("Secure")->Links.Items(0).Url, "https://host/cats/");
  // Turning the option on changes the running state at once, but OK does not write the settings
  // file.
  EXPECT_FALSE(std::filesystem::exists(FProgram / "pictaro.ini"));
}

TEST_F(ProjDialog, EntireWebSiteAndLevelsZeroAreStored) {
  FDialog.Edit2->setText("Whole");
  FDialog.Edit1->setText("http://host/");
  // Unticked first, so the ScanUpper found true below must come from Button1, which also raises
  // the limits to 9 levels, 99 pages and 300 images.
  FDialog.CheckBox1->setChecked(false);
  FDialog.Button1->click();
  ClickOK();
  auto proj = Saved("Whole");
  EXPECT_TRUE(proj->ScanUpper);
  EXPECT_EQ(proj->MaxLevels, 9);
  EXPECT_EQ(proj->MaxPages, 99);
  EXPECT_EQ(proj->MaxImages, 300);

  // Takes back the limits Button1 set before the second project is typed. The 0 must then be
  // stored as it is, not replaced by the default of 2 levels.
  FDialog.SetDefaults();
  FDialog.Edit2->setText("Flat");
  FDialog.Edit1->setText("http://host/");
  FDialog.SpinEdit3->setValue(0);
  ClickOK();
  EXPECT_EQ(Saved("Flat")->MaxLevels, 0);
}

// The check passes over the blanks at both ends, yet the link keeps the text exactly as typed.
TEST_F(ProjDialog, AStartPageWithBlanksIsCheckedWithoutThemAndKeptWithThem) {
  FDialog.Edit2->setText("Spaced");
  FDialog.Edit1->setText("  http://host/a/  ");
  ClickOK();
  EXPECT_EQ(Saved("Spaced")->Links.Items(0).Url, "  http://host/a/  ");
}

TEST_F(ProjDialog, AFailingCheckShowsItsMessageAndKeepsEverythingTyped) {
  // The folder Taken exists with something in it, so a project of that name must be refused and
  // the content left alone.
  std::filesystem::create_directories(FProgram / "Projects/Taken/mine");
  const struct {
    const char* name;
    const char* url;
    const char* message;
  } cases[] = {
      {"", "http://host/", "Project name required"},
      {"Bad", "https://host/", "Invalid URL"},
      {"Taken", "http://host/", "Cannot create directory"},
      {"a/b", "http://host/", "Cannot create directory"},
      {"..", "http://host/", "Cannot create directory"},
  };
  // Each case runs in the same dialog, so the errors are cleared first and exactly one new message
  // is expected. The https page fails because the option is off and no Yes is queued.
  for (const auto& c : cases) {
    FAnswers.Errors.clear();
    FDialog.Edit2->setText(c.name);
    FDialog.Edit1->setText(c.url);
    ClickOK();
    EXPECT_EQ(FAnswers.Errors, std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(FDialog.isVisible()) << c.name;
    EXPECT_EQ(FDialog.Edit2->text(), c.name);
    EXPECT_EQ(FDialog.Edit1->text(), c.url);
  }
  EXPECT_TRUE(FJobs.Submitted.empty());
  EXPECT_TRUE(std::filesystem::exists(FProgram / "Projects/Taken/mine"));
  // The name a/b is refused before even its first part is made as a folder.
  EXPECT_FALSE(std::filesystem::exists(FProgram / "Projects/a"));
}

// Both fields would pass the checks, so the missing folder and job are due to Cancel alone.
TEST_F(ProjDialog, CancelCreatesNothing) {
  FDialog.Edit2->setText("Never");
  FDialog.Edit1->setText("http://host/");
  FDialog.CancelBtn->click();
  EXPECT_EQ(FDialog.result(), QDialog::Rejected);
  EXPECT_FALSE(std::filesystem::exists(FProgram / "Projects/Never"));
  EXPECT_TRUE(FJobs.Submitted.empty());
}

TEST_F(ProjDialog, SpinBoxesAreReadAsTheirText) {
  // Writes into the line edit inside the spin box, as typing would, instead of going through
  // setValue. An empty field reads as 1.
  FDialog.SpinEdit1->findChild<QLineEdit*>()->setText("");
  EXPECT_EQ(TProjDialog::SpinText(FDialog.SpinEdit1), 1);
  FDialog.SpinEdit2->findChild<QLineEdit*>()->setText("42");
  EXPECT_EQ(TProjDialog::SpinText(FDialog.SpinEdit2), 42);
}

TEST_F(ProjDialog, TheSampleProjectFillsItsValuesWhateverTheDialogHeld) {
  // Moves the values away from 2, 20 and 60 first, so finding them afterwards shows that the
  // sample sets them itself.
  FDialog.Button1->click();
  FDialog.Edit2->setText("Earlier");
  FDialog.SetSampleProject("http://127.0.0.1:8468/sample.html");
  EXPECT_EQ(FDialog.Edit2->text(), "Sample Project");
  EXPECT_EQ(FDialog.Edit1->text(), "http://127.0.0.1:8468/sample.html");
  EXPECT_TRUE(FDialog.CheckBox1->isChecked());
  EXPECT_EQ(FDialog.SpinEdit3->value(), 2);
  EXPECT_EQ(FDialog.SpinEdit1->value(), 20);
  EXPECT_EQ(FDialog.SpinEdit2->value(), 60);
}

}  // namespace
}  // namespace pictaro
