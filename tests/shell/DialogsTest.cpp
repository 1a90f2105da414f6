/*
 * Drives the Options and About dialogs through their real widgets and checks what reaches the
 * program's state. The Options tests share a fixture in which a temporary program folder, a
 * recording view and fake jobs stand behind a real TMainState, and the dialog edits that state.
 * Values go from the state into the widgets when the dialog is shown, and back into the state when
 * OK is clicked. Tests that close the dialog therefore show it again before the next round.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "platform/gui/BrowseDialog.h"
#include "shell/AbtDlg.h"
#include "shell/OptDlg.h"
#include "shell/Product.h"
#include "shell/core/MainState.h"
#include "tests/FileBytes.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"
#include "tests/jobs/FakeJobs.h"
#include "tests/shell/GuiTest.h"
#include "tests/shell/RecordingView.h"

namespace pictaro {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The Options dialog over a started main window state.
class OptionsDialog : public testing::Test {
 protected:
  // The Cats folder has to exist before SetUpFolders and LoadSettings run, so that the state
  // starts with a project folder in place. The dialog is shown last, when the settings it displays
  // are loaded.
  OptionsDialog() {
    std::filesystem::create_directories(FProgram / "Projects/Cats");
    FState.SetUpFolders();
    FState.LoadSettings();
    FDialog.show();
  }

  // The order of these members matters: FState is built with the folder, the view and the jobs,
  // and FDialog with FState. Destruction runs the other way, so the dialog goes first and the
  // temporary folder last.
  TempDir FProgram;
  test::RecordingView FView;
  test::FakeJobs FJobs;
  TMainState FState{FView, FProgram.Path(), "pictaro", FJobs};
  TOptionsDialog FDialog{nullptr, FState};
};

TEST_F(OptionsDialog, OpensWithTheCurrentValues) {
  EXPECT_EQ(FDialog.Edit1->text().toStdString(), FProgram / "Projects/");
  EXPECT_EQ(FDialog.Edit2->text(), "GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX");
  EXPECT_EQ(FDialog.Edit3->text(), "HTM,HTML,ASP,PHTML,SHTML");
  EXPECT_EQ(FDialog.SpinEdit1->value(), 64);
  EXPECT_FALSE(FDialog.CheckBox1->isChecked());
  EXPECT_EQ(FDialog.CheckBox1->text(), "Follow https links and responsive pictures");
  EXPECT_EQ(FDialog.size(), QSize(313, 273));
  EXPECT_EQ(FDialog.OKBtn->geometry(), QRect(143, 240, 75, 25));
  test::Screenshot(FDialog, "options-dialog");
}

TEST_F(OptionsDialog, OkWithoutChangesRelistsAndRebuildsNothing) {
  // Start-up may already have listed projects in the view, so the record is emptied first. The
  // marker text in the index file would be lost if OK rebuilt the index.
  FView.Entries.clear();
  WriteBytes(FState.IndexFile(), "kept");
  FDialog.OKBtn->click();
  EXPECT_TRUE(FView.Entries.empty());
  EXPECT_EQ(ReadBytes(FState.IndexFile()), "kept");
  EXPECT_EQ(FDialog.result(), QDialog::Accepted);
}

TEST_F(OptionsDialog, ExtensionsTypedInLowerCaseShowAndStoreUpperCase) {
  // The text is typed key by key, as a user would, and the upper case must show in the edit before
  // OK stores it.
  FDialog.Edit2->clear();
  QTest::keyClicks(FDialog.Edit2, "jpg,png");
  EXPECT_EQ(FDialog.Edit2->text(), "JPG,PNG");
  FDialog.OKBtn->click();
  EXPECT_EQ(FState.ImgExt(), "JPG,PNG");
}

// The same three changes are made twice, first dropped by Cancel and then applied by OK, so the
// second half proves that the values could have been applied.
TEST_F(OptionsDialog, OkAppliesEveryValueAndCancelNone) {
  FDialog.Edit1->setText(QString::fromStdString(FProgram / "Other"));
  FDialog.Edit3->setText("HTML");
  FDialog.SpinEdit1->setValue(100);
  FDialog.CancelBtn->click();
  EXPECT_EQ(FState.ProjDir(), FProgram / "Projects/");
  EXPECT_EQ(FState.PageExt(), "HTM,HTML,ASP,PHTML,SHTML");
  EXPECT_EQ(FState.ThumbSize(), 64);

  FDialog.show();
  FDialog.Edit1->setText(QString::fromStdString(FProgram / "Other"));
  FDialog.Edit3->setText("HTML");
  FDialog.SpinEdit1->setValue(100);
  FDialog.OKBtn->click();
  // The folder is stored with a trailing slash although it was typed without one. The test puts no
  // projects in it, so Cats is gone from the list.
  EXPECT_EQ(FState.ProjDir(), FProgram / "Other/");
  EXPECT_EQ(FState.Projects().Count(), 0);
  EXPECT_EQ(FState.PageExt(), "HTML");
  EXPECT_EQ(FState.ThumbSize(), 100);
  // The index pane follows the thumbnail size: 128 for thumbnails of 100.
  EXPECT_EQ(FView.IndexPaneWidth, 128);
}

TEST_F(OptionsDialog, TheModernWebBoxShowsAndSetsTheOption) {
  FDialog.CheckBox1->setChecked(true);
  FDialog.CancelBtn->click();
  EXPECT_FALSE(FState.ModernWeb());
  FDialog.show();
  // Showing the dialog again reloads the box from the state, so the tick that was cancelled does
  // not linger.
  EXPECT_FALSE(FDialog.CheckBox1->isChecked());
  FDialog.CheckBox1->setChecked(true);
  FDialog.OKBtn->click();
  EXPECT_TRUE(FState.ModernWeb());
  FDialog.show();
  EXPECT_TRUE(FDialog.CheckBox1->isChecked());
  test::Screenshot(FDialog, "options-dialog-modern-web");
  FDialog.CheckBox1->setChecked(false);
  FDialog.OKBtn->click();
  EXPECT_FALSE(FState.ModernWeb());
}

TEST_F(OptionsDialog, BrowseStartsAtTheTypedFolderAndTakesTheChosenOne) {
  std::filesystem::create_directories(FProgram / "Pictures/Summer");
  std::string startedAt;
  // The hook answers the browse dialog in the user's place: it notes the folder selected at the
  // start, picks another and clicks OK. Without it the test would wait for a person.
  const auto previous = gui::SetBrowseDialogHook([&](gui::TBrowseDialog& dialog) {
    startedAt = dialog.Selection() ? dialog.Selection()->Path : "";
    dialog.SetSelection(FProgram / "Pictures/Summer");
    dialog.OKButton()->click();
  });
  // Neither Missing nor Deeper exists, so the browse dialog must start at the nearest folder above
  // that does, Pictures.
  FDialog.Edit1->setText(QString::fromStdString(FProgram / "Pictures/Missing/Deeper"));
  FDialog.Button1->click();
  // The hook refers to the local startedAt, so it must be taken out before this test returns.
  gui::SetBrowseDialogHook(previous);
  EXPECT_EQ(startedAt, FProgram / "Pictures");
  EXPECT_EQ(FDialog.Edit1->text().toStdString(), FProgram / "Pictures/Summer/");
  EXPECT_EQ(FState.ProjDir(), FProgram / "Projects/");  // only OK applies it
}

// Values outside the range are moved to the nearest limit, not refused: 5 becomes 16 and 5000
// becomes 512.
TEST_F(OptionsDialog, ThumbnailSizeStaysWithinItsRange) {
  FDialog.SpinEdit1->setValue(5);
  EXPECT_EQ(FDialog.SpinEdit1->value(), 16);
  FDialog.SpinEdit1->setValue(5000);
  EXPECT_EQ(FDialog.SpinEdit1->value(), 512);
}

// The box just calls the two handlers it is given, so plain counters show that each label runs its
// own command once.
TEST(AboutBox, ShowsTheProductAndItsLinksRunTheCommands) {
  TAboutBox about(nullptr);
  int webSite = 0, email = 0;
  about.OnWebSite = [&] { ++webSite; };
  about.OnEmailSupport = [&] { ++email; };
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Pictaro");
  for (const auto& [label, text] :
       {std::pair{about.Label1, ProductWebSite}, {about.Label2, SupportEmail}}) {
    // A label may show other text than the full address as long as its tooltip gives it in full.
    EXPECT_TRUE(label->text() == text || label->toolTip() == text) << text;
    // The label's right edge must not pass the left edge of the OK button, or the two would
    // overlap.
    EXPECT_LE(label->geometry().right(), about.OKButton->x()) << text;
  }
  QTest::mouseClick(about.Label1, Qt::LeftButton);
  QTest::mouseClick(about.Label2, Qt::LeftButton);
  EXPECT_EQ(webSite, 1);
  EXPECT_EQ(email, 1);
  test::Screenshot(about, "about-box");
  about.OKButton->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace pictaro
