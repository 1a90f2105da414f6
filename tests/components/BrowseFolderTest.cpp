/*
 * Drives the folder dialog of TBrowseFolder and TBrowseDir while Execute is running. Execute does
 * not return before the dialog ends, so a test puts its clicks and checks into OnOpen, which the
 * fixture's hook calls when a dialog opens, and looks at the component again afterwards. What has
 * to outlive the dialog is copied into locals of the test. Folders are made below a temporary Data
 * folder, while GuiAnswers supplies the typed answers and collects the questions and error
 * messages.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/BrowsDir.h"
#include "components/BrowseFolder.h"
#include "platform/gui/BrowseDialog.h"
#include "tests/FileBytes.h"
#include "tests/GuiAnswers.h"
#include "tests/QtApp.h"
#include "tests/TempDir.h"
#include "tests/components/ComponentsApp.h"

namespace pictaro {
namespace {

using gui::TBrowseDialog;
using test::TempDir;

using test::ProcessEvents;
using test::ProcessUntil;

// UTF-8, so that Qt's texts compare directly with the paths used here.
std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

// Saves the widget once the folder tree, which fills in the background, has
// settled.
void Screenshot(QWidget& widget, const std::string& name) {
  // Leaves early unless screenshots are asked for, which spares normal runs the half-second wait.
  if (!std::getenv("PICTARO_SCREENSHOTS")) return;
  ProcessEvents(std::chrono::milliseconds(500));
  // The qualification matters: the bare name would call this function again.
  test::Screenshot(widget, name);
}

// Each test drives the dialog from the moment it opens, as a user would; a
// dialog the test leaves open is cancelled after a while so no test hangs.
class BrowseFolderTest : public testing::Test {
 protected:
  BrowseFolderTest() {
    std::filesystem::create_directories(data);
    // The previous hook is kept and put back by the destructor, because this one captures the
    // fixture and must not outlive it.
    FPreviousHook = gui::SetBrowseDialogHook([this](TBrowseDialog& dialog) {
      ++opened;
      // The dialog is the timer's context object, so a dialog destroyed in time takes the timer
      // with it and no failure is added.
      QTimer::singleShot(10000, &dialog, [&dialog] {
        ADD_FAILURE() << "the dialog was left open";
        dialog.EndDialog(gui::IdCancel);
      });
      // Read anew for each dialog, so a test can set OnOpen after construction and change it
      // between two calls of Execute.
      if (OnOpen) OnOpen(dialog);
    });
  }
  ~BrowseFolderTest() override { gui::SetBrowseDialogHook(FPreviousHook); }

  // Null when the dialog was opened without the extra button.
  static QAbstractButton* CustomButton(TBrowseDialog& dialog) {
    return dialog.Control(TBrowseFolder::CustomButtonId);
  }

  TempDir dir;
  // Built from dir, so it must stay declared after it.
  const std::string data = dir / "Data";
  test::GuiAnswers answers;
  std::function<void(TBrowseDialog&)> OnOpen;
  int opened = 0;

 private:
  std::function<void(TBrowseDialog&)> FPreviousHook;
};

TEST_F(BrowseFolderTest, DefaultsOfBothComponents) {
  using enum TBrowseInfoFlags;
  TBrowseFolder folder;
  EXPECT_EQ(folder.Directory(), "");
  EXPECT_EQ(folder.Title(), "");
  EXPECT_EQ(folder.Flags(), TBrowseInfoFlagSet({bfFileSysDirsOnly, bfStatusText}));
  EXPECT_FALSE(folder.ShowPathInStatusArea());
  EXPECT_EQ(folder.RootFolder(), TSHFolders::foDesktopExpanded);
  EXPECT_FALSE(folder.CustomButtonVisible());
  EXPECT_TRUE(folder.CustomButtonEnabled());
  EXPECT_EQ(folder.CustomButtonWidth(), 75);
  EXPECT_EQ(folder.CustomButtonType(), TCustomButtonType::btPushButton);
  EXPECT_FALSE(folder.SyncCustomButton());
  EXPECT_EQ(folder.OwnerHandle(), nullptr);

  TBrowseDir browseDir;
  EXPECT_EQ(browseDir.Title(), "Select folder");
  EXPECT_EQ(browseDir.Flags(), TBrowseInfoFlagSet({bfFileSysDirsOnly, bfStatusText}));
  EXPECT_TRUE(browseDir.ShowPathInStatusArea());
  EXPECT_TRUE(browseDir.CustomButtonVisible());
  EXPECT_EQ(browseDir.CustomButtonCaption(), "Create folder");
  EXPECT_EQ(browseDir.CustomButtonWidth(), 80);
  EXPECT_TRUE(browseDir.SyncCustomButton());
  EXPECT_EQ(browseDir.Directory(), "/");
}

TEST_F(BrowseFolderTest, CustomButtonWidthOfZeroOrLessStoresTheDefault) {
  TBrowseFolder folder;
  for (const int width : {0, -5}) {
    // Storing 120 first shows that a bad width brings back the default of 75 instead of leaving
    // the last good value.
    folder.SetCustomButtonWidth(120);
    folder.SetCustomButtonWidth(width);
    EXPECT_EQ(folder.CustomButtonWidth(), 75) << width;
  }
}

TEST_F(BrowseFolderTest, DirectoryWriterOfTheFolderPicker) {
  TBrowseDir browseDir;
  // Neither Missing nor Deeper exists, so the path falls back to the nearest folder that does, and
  // it is stored with a slash at its end.
  browseDir.SetDirectory(data + "/Missing/Deeper");
  EXPECT_EQ(browseDir.Directory(), data + "/");
  browseDir.SetDirectory("/");
  EXPECT_EQ(browseDir.Directory(), "/");
  browseDir.SetDirectory("no-such-relative-name");
  EXPECT_EQ(browseDir.Directory(), "/");
}

// The start folder is selected, its path shown shortened in the status line,
// and OK returns it with the events raised in their order.
TEST_F(BrowseFolderTest, OkReturnsTheStartFolderAfterTheEvents) {
  // The part below Data alone has 38 characters, more than the 35 allowed in the status line, so
  // the path is shortened wherever the temporary folder lies.
  const std::string deep = data + "/Pictures/Holidays/Summer/Beach/Sunset";
  std::filesystem::create_directories(deep);
  TBrowseFolder folder;
  folder.SetDirectory(deep);
  folder.SetTitle("Where do the pictures go?");
  folder.SetShowPathInStatusArea(true);
  std::vector<std::string> events;
  folder.OnInitialized = [&](TBrowseFolder* sender, TBrowseDialog* dialog) {
    EXPECT_EQ(sender, &folder);
    EXPECT_EQ(dialog, folder.DialogHandle());
    events.push_back("initialized");
  };
  folder.OnSelectionChanged = [&](TBrowseFolder*, TBrowseDialog*, const gui::TShellItem& item,
                                  const std::string& directory) {
    EXPECT_EQ(item.Path, directory);
    events.push_back("selected " + directory);
  };
  OnOpen = [&](TBrowseDialog& dialog) {
    EXPECT_EQ(Bytes(dialog.TitleLabel()->text()), "Where do the pictures go?");
    // The start folder is already selected when the hook runs, with no action by the user.
    EXPECT_EQ(folder.CurrentDirectory(), deep);
    const std::string status = Bytes(dialog.StatusLabel()->text());
    EXPECT_TRUE(dialog.StatusLabel()->isVisible());
    EXPECT_EQ(status.substr(0, 5), "/.../") << status;
    EXPECT_TRUE(status.ends_with("/Beach/Sunset")) << status;
    EXPECT_LE(status.size(), 35u) << status;
    EXPECT_TRUE(dialog.OKButton()->isEnabled());
    // The extra button is hidden by default, and then no control is created at all.
    EXPECT_EQ(CustomButton(dialog), nullptr);
    dialog.OKButton()->click();
  };

  ASSERT_TRUE(folder.Execute());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(folder.Directory(), deep);
  EXPECT_EQ(folder.CurrentDirectory(), deep);
  EXPECT_EQ(folder.DisplayName(), "Sunset");
  EXPECT_EQ(folder.ImageIndex(), 0);
  // The start folder is selected before the dialog reports itself initialized, and pressing OK
  // raises no further selection event.
  EXPECT_EQ(events, (std::vector<std::string>{"selected " + deep, "initialized"}));
  // The handle is valid only while the dialog is open.
  EXPECT_EQ(folder.DialogHandle(), nullptr);
}

// The selection follows the user; Cancel, Escape and closing the window leave
// Directory as it was.
TEST_F(BrowseFolderTest, CancelLeavesDirectoryUnchanged) {
  std::filesystem::create_directories(data + "/Other");
  for (const char* how : {"Cancel", "Escape", "close"}) {
    TBrowseDir browseDir;
    browseDir.SetDirectory(data);
    OnOpen = [&](TBrowseDialog& dialog) {
      // A failed ASSERT leaves only the lambda. The dialog then stays open until the fixture's
      // timer cancels it.
      ASSERT_TRUE(dialog.SetSelection(data + "/Other"));
      EXPECT_EQ(browseDir.CurrentDirectory(), data + "/Other");
      if (how == std::string("Cancel")) dialog.CancelButton()->click();
      // QDialog answers the Escape key by calling reject, so this takes the same path as the key.
      if (how == std::string("Escape")) dialog.reject();
      if (how == std::string("close")) dialog.close();
    };
    EXPECT_FALSE(browseDir.Execute()) << how;
    // Directory keeps what was written before, with the slash its writer adds, while
    // CurrentDirectory has followed the selection and has no slash.
    EXPECT_EQ(browseDir.Directory(), data + "/") << how;
    EXPECT_EQ(browseDir.CurrentDirectory(), data + "/Other") << how;
  }
}

TEST_F(BrowseFolderTest, MissingStartFolderOpensAtTheTop) {
  TBrowseFolder folder;
  // Unlike TBrowseDir, this component stores a missing folder as it was written, and the last
  // check shows that opening the dialog does not change it either.
  folder.SetDirectory(data + "/Missing");
  std::string selected = "none";
  OnOpen = [&](TBrowseDialog& dialog) {
    // There may be no selection at all, so it is tested before its path is read.
    selected = dialog.Selection() ? dialog.Selection()->Path : "none";
    dialog.CancelButton()->click();
  };
  EXPECT_FALSE(folder.Execute());
  EXPECT_EQ(selected, "/");
  EXPECT_EQ(folder.Directory(), data + "/Missing");
}

// A start folder inside a hidden folder is shown; hidden folders elsewhere are not.
TEST_F(BrowseFolderTest, HiddenFoldersShowOnlyOnTheWayToTheSelection) {
  std::filesystem::create_directories(data + "/.config/app");
  std::filesystem::create_directories(data + "/.cache");
  std::filesystem::create_directories(data + "/Visible");
  TBrowseFolder folder;
  folder.SetDirectory(data + "/.config/app");
  std::vector<std::string> children;
  OnOpen = [&](TBrowseDialog& dialog) {
    // The current item is app, its parent is .config, and the parent of that is Data.
    const QModelIndex current = dialog.Tree()->currentIndex();
    // Rows are inserted while the folder is being read, which can make a plain index stale. A
    // persistent one is kept up to date by the model.
    const QPersistentModelIndex dataIndex = current.parent().parent();
    // Until the folder is read there is only the way to the selection.
    EXPECT_TRUE(ProcessUntil([&] { return dialog.Tree()->model()->rowCount(dataIndex) >= 2; }));
    // Gives a wrongly listed .cache time to appear before the rows are collected.
    ProcessEvents(std::chrono::milliseconds(100));
    for (int row = 0; row < dialog.Tree()->model()->rowCount(dataIndex); ++row)
      children.push_back(Bytes(dialog.Tree()->model()->index(row, 0, dataIndex).data().toString()));
    dialog.OKButton()->click();
  };
  ASSERT_TRUE(folder.Execute());
  EXPECT_EQ(folder.Directory(), data + "/.config/app");
  EXPECT_EQ(children, (std::vector<std::string>{".config", "Visible"}));
}

// A virtual folder has no path: OK is disabled, and with it the synchronised
// extra button; OK cannot be pressed there.
TEST_F(BrowseFolderTest, VirtualFolderDisablesOk) {
  TBrowseDir browseDir;
  // The root has no path of its own, so the start folder written below lies outside the tree and
  // cannot be selected.
  browseDir.SetRootFolder(TSHFolders::foPrinters);
  browseDir.SetDirectory(data);
  OnOpen = [&](TBrowseDialog& dialog) {
    ASSERT_TRUE(dialog.Selection());
    EXPECT_EQ(dialog.Selection()->VirtualName, "Printers");
    EXPECT_FALSE(dialog.SetSelection(data));  // not below the root
    EXPECT_FALSE(dialog.OKButton()->isEnabled());
    EXPECT_FALSE(CustomButton(dialog)->isEnabled());
    // Synchronisation reaches the component's property and not just the button on the screen.
    EXPECT_FALSE(browseDir.CustomButtonEnabled());
    EXPECT_EQ(browseDir.CurrentDirectory(), "");
    EXPECT_EQ(Bytes(dialog.StatusLabel()->text()), "");
    // Qt ignores a click on a disabled button, so the dialog must still be open afterwards.
    dialog.OKButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.CancelButton()->click();
  };
  EXPECT_FALSE(browseDir.Execute());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(browseDir.Directory(), data + "/");
}

// Special folders are the user's XDG folders; the root item is the only one at the top.
TEST_F(BrowseFolderTest, RootFolderIsTheUsersDocumentsFolder) {
  const std::string home = dir / "home";
  std::filesystem::create_directories(home + "/Papers/Letters");
  std::filesystem::create_directories(home + "/Other");
  std::filesystem::create_directories(home + "/config");
  // The entry refers to $HOME, so HOME has to be redirected together with XDG_CONFIG_HOME for the
  // path to lead into the temporary folder.
  test::WriteBytes(home + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // The text is copied because setenv may invalidate what getenv returned. The old pointer is used
  // later only to tell a variable that was unset from an empty one.
  const std::string savedConfigText = savedConfig ? savedConfig : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);

  TBrowseFolder folder;
  folder.SetRootFolder(TSHFolders::foPersonal);
  std::string top;
  int topLevel = -1;
  // The findings go into locals and are checked after the environment is restored.
  OnOpen = [&](TBrowseDialog& dialog) {
    const QModelIndex root = dialog.Tree()->rootIndex();
    topLevel = dialog.Tree()->model()->rowCount(root);
    top = Bytes(dialog.Tree()->model()->index(0, 0, root).data().toString());
    EXPECT_TRUE(dialog.SetSelection(home + "/Papers/Letters"));
    // A folder that exists but lies outside the root is refused, and the selection made just
    // before stays.
    EXPECT_FALSE(dialog.SetSelection(home + "/Other"));
    dialog.OKButton()->click();
  };
  // Held back until the environment is restored: an ASSERT here would return at once and leave the
  // later tests with the temporary home.
  const bool chosen = folder.Execute();

  setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig)
    setenv("XDG_CONFIG_HOME", savedConfigText.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(topLevel, 1);
  EXPECT_EQ(top, "Papers");
  EXPECT_EQ(folder.Directory(), home + "/Papers/Letters");
}

TEST_F(BrowseFolderTest, SpecialFolderLocations) {
  EXPECT_EQ(gui::GetSpecialFolderLocation(17), (gui::TShellItem{"/", ""}));
  // These have a name but no path, so an item is found and GetPathFromItem returns false for it.
  // The numbers in the second list yield no item at all.
  for (const int virtualFolder : {3, 4, 10, 18, 19}) {
    const auto item = gui::GetSpecialFolderLocation(virtualFolder);
    // Fatal, because the item is dereferenced next.
    ASSERT_TRUE(item) << virtualFolder;
    std::string path;
    EXPECT_FALSE(gui::GetPathFromItem(*item, path)) << virtualFolder;
    EXPECT_FALSE(item->VirtualName.empty()) << virtualFolder;
  }
  for (const int unknown : {1, 6, 8, 9, 12, 99})
    EXPECT_FALSE(gui::GetSpecialFolderLocation(unknown));
}

// The extra control sits at (12, 270) in the lower-left corner with its
// identifier and width; caption and enabled state written while it is shown
// apply at once.
TEST_F(BrowseFolderTest, CustomButtonPlacementAndLiveProperties) {
  TBrowseFolder folder;
  folder.SetDirectory(data);
  folder.SetCustomButtonVisible(true);
  folder.SetCustomButtonCaption("Extra");
  folder.SetCustomButtonWidth(90);
  OnOpen = [&](TBrowseDialog& dialog) {
    QAbstractButton* button = CustomButton(dialog);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, folder.CustomButtonHandle());
    EXPECT_EQ(button->objectName(), "Control255");
    EXPECT_TRUE(qobject_cast<QPushButton*>(button));
    EXPECT_EQ(button->geometry(), QRect(12, 270, 90, 23));
    EXPECT_TRUE(button->isVisible());
    // QRect counts the last pixel as inside, so bottom is 270 + 23 - 1 = 292 and right is 12 + 90
    // - 1 = 101.
    EXPECT_LE(button->geometry().bottom(), dialog.height());
    EXPECT_LT(button->geometry().right(), dialog.OKButton()->geometry().left());
    EXPECT_EQ(button->y(), dialog.OKButton()->y());
    folder.SetCustomButtonCaption("Changed");
    EXPECT_EQ(button->text(), "Changed");
    folder.SetCustomButtonEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    // The width is the exception: written while the dialog is open, it does not resize the
    // control.
    folder.SetCustomButtonWidth(200);
    EXPECT_EQ(button->width(), 90);
    dialog.CancelButton()->click();
  };
  EXPECT_FALSE(folder.Execute());
  EXPECT_EQ(folder.CustomButtonHandle(), nullptr);
}

// A check box takes its state from CustomButtonChecked and gives it back only
// when the user presses OK.
TEST_F(BrowseFolderTest, CheckBoxStateIsTakenOnlyOnOk) {
  TBrowseFolder folder;
  folder.SetDirectory(data);
  folder.SetCustomButtonVisible(true);
  folder.SetCustomButtonType(TCustomButtonType::btCheckBox);
  folder.SetCustomButtonCaption("Include sub-folders");
  int clicks = 0;
  folder.OnCustomButtonClick = [&](TBrowseFolder* sender, TBrowseDialog* dialog) {
    EXPECT_EQ(sender, &folder);
    EXPECT_EQ(dialog, folder.DialogHandle());
    ++clicks;
  };
  // The box is clicked once per dialog, so OK must yield the opposite of before and Cancel must
  // yield before itself.
  const struct {
    bool before;
    bool ok;
    bool after;
  } cases[] = {
      {false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
  for (const auto& c : cases) {
    folder.SetCustomButtonChecked(c.before);
    OnOpen = [&](TBrowseDialog& dialog) {
      QAbstractButton* box = CustomButton(dialog);
      ASSERT_TRUE(qobject_cast<QCheckBox*>(box));
      EXPECT_EQ(box->isChecked(), c.before);
      box->click();
      // The box on the screen has changed by now, but the property must still hold the old state,
      // because the user may yet cancel.
      EXPECT_EQ(folder.CustomButtonChecked(), c.before);
      (c.ok ? dialog.OKButton() : dialog.CancelButton())->click();
    };
    EXPECT_EQ(folder.Execute(), c.ok);
    EXPECT_EQ(folder.CustomButtonChecked(), c.after) << c.before << c.ok;
  }
  // One event for each of the four dialogs, the cancelled ones included.
  EXPECT_EQ(clicks, 4);
}

// The dialog opens centred across the window in front, a quarter of its height down.
TEST_F(BrowseFolderTest, DialogIsPlacedOverTheForegroundWindow) {
  QMainWindow front;
  front.setGeometry(100, 50, 600, 400);
  front.show();
  front.activateWindow();
  // activateWindow is only a request that the window system may ignore, so Qt is also told
  // directly. The check below makes sure that it worked before anything depends on it.
  QApplication::setActiveWindow(&front);
  ProcessEvents();
  ASSERT_EQ(QApplication::activeWindow(), &front);

  TBrowseFolder folder;
  QPoint position;
  QWidget* parent = nullptr;
  OnOpen = [&](TBrowseDialog& dialog) {
    position = dialog.frameGeometry().topLeft();
    parent = dialog.parentWidget();
    dialog.CancelButton()->click();
  };
  folder.Execute();
  const QRect frontFrame = front.frameGeometry();
  // The frame's width is taken from the front window and added to the dialog's client width.
  // Without frames, the window at (100, 50) with 600 x 400 puts the dialog's left edge at 400
  // minus half its width and its top at 50 + 100 = 150.
  const int dialogWidth =
      TBrowseDialog::ClientWidth + (front.frameGeometry().width() - front.width());
  EXPECT_EQ(position, QPoint(frontFrame.left() + frontFrame.width() / 2 - dialogWidth / 2,
                             frontFrame.top() + frontFrame.height() / 4));
  EXPECT_EQ(parent, &front);  // the main window owns it

  QWidget other;
  // An owner that is set explicitly takes precedence over the window in front, although front is
  // still open and this one is never shown.
  folder.SetOwnerHandle(&other);
  folder.Execute();
  EXPECT_EQ(parent, &other);
}

// "Create folder" makes the folder and its parents below the selection and
// closes the dialog with it as the result.
TEST_F(BrowseFolderTest, CreateFolderMakesTheFolderAndEndsTheDialog) {
  // A leading slash does not lead to the top of the file system: "/New" is made below the selected
  // folder like the others. "A/B" needs A to be made as well.
  const struct {
    const char* answer;
    const char* created;
  } cases[] = {{"/New", "New"}, {"A/B", "A/B"}, {"Plain", "Plain"}};
  for (const auto& c : cases) {
    TBrowseDir browseDir;
    browseDir.SetDirectory(data);
    // Queued before Execute, because the click on the button asks for the name at once.
    answers.Texts.push_back(c.answer);
    OnOpen = [&](TBrowseDialog& dialog) {
      EXPECT_TRUE(CustomButton(dialog)->isEnabled());
      EXPECT_EQ(CustomButton(dialog)->text(), "Create folder");
      // No click on OK follows: the handler ends the dialog itself once the folder is made, and
      // Execute returns true.
      CustomButton(dialog)->click();
    };
    ASSERT_TRUE(browseDir.Execute()) << c.answer;
    EXPECT_TRUE(std::filesystem::is_directory(data + "/" + c.created)) << c.answer;
    EXPECT_EQ(browseDir.Directory(), data + "/" + c.created + "/");
    // The list grows with every round, so the last entry is the question of this one. It names the
    // folder in which the new one will be made.
    EXPECT_EQ(answers.Asked.back(), "Create folder: in " + data + "/");
  }
  EXPECT_TRUE(std::filesystem::is_directory(data + "/A"));
  EXPECT_TRUE(answers.Errors.empty());
}

// An empty answer or Cancel leaves the dialog open; a folder that cannot be
// made is reported and the dialog stays open too.
TEST_F(BrowseFolderTest, CreateFolderThatEndsInNothingKeepsTheDialogOpen) {
  // A plain file stands where the parent folder would have to be, so Blocked/Inner cannot be made.
  test::WriteBytes(data + "/Blocked", "a file");
  TBrowseDir browseDir;
  browseDir.SetDirectory(data);
  // One answer per click, taken in order: an empty text, Cancel as nullopt, and the name that
  // fails.
  answers.Texts = {std::string(), std::nullopt, std::string("Blocked/Inner")};
  bool openAfterClicks = false;
  OnOpen = [&](TBrowseDialog& dialog) {
    // All three clicks go to the same dialog, so each depends on the one before having left it
    // open.
    for (int click = 0; click < 3; ++click) CustomButton(dialog)->click();
    openAfterClicks = dialog.isVisible();
    dialog.CancelButton()->click();
  };
  EXPECT_FALSE(browseDir.Execute());
  EXPECT_TRUE(openAfterClicks);
  EXPECT_EQ(answers.Asked.size(), 3u);
  // Only the third answer is an error. The empty text and Cancel pass without a message.
  EXPECT_EQ(answers.Errors, std::vector<std::string>{"Failed to create folder"});
  EXPECT_EQ(browseDir.Directory(), data + "/");
  EXPECT_FALSE(std::filesystem::exists(data + "/Blocked/Inner"));
}

// A handler the user assigned stays; "Create folder" is not installed then.
TEST_F(BrowseFolderTest, UsersOwnCustomButtonHandlerIsKept) {
  TBrowseDir browseDir;
  browseDir.SetDirectory(data);
  int clicks = 0;
  browseDir.OnCustomButtonClick = [&](TBrowseFolder*, TBrowseDialog* dialog) {
    ++clicks;
    // The handler has to end the dialog here, as nothing else in this test does.
    dialog->EndDialog(gui::IdCancel);
  };
  OnOpen = [&](TBrowseDialog& dialog) { CustomButton(dialog)->click(); };
  EXPECT_FALSE(browseDir.Execute());
  EXPECT_EQ(clicks, 1);
  // No name was asked for, which shows that the component's own handler did not run beside the
  // user's.
  EXPECT_TRUE(answers.Asked.empty());

  // Without one, the component's own handler is installed and stays.
  TBrowseDir plain;
  plain.SetDirectory(data);
  OnOpen = [&](TBrowseDialog& dialog) { dialog.CancelButton()->click(); };
  plain.Execute();
  // The handler is not taken away when the dialog closes, so a later Execute finds it already
  // assigned.
  EXPECT_TRUE(static_cast<bool>(plain.OnCustomButtonClick));
}

// The start folder is brought into view once the folders above it are read.
TEST_F(BrowseFolderTest, StartFolderIsScrolledIntoView) {
  // The names run from F10 to F69. Two digits each make them sort by number, which puts F65 near
  // the end, well below the first rows.
  for (int i = 0; i < 60; ++i)
    std::filesystem::create_directories(data + "/F" + std::to_string(i + 10));
  TBrowseFolder folder;
  folder.SetDirectory(data + "/F65");
  bool inView = false;
  OnOpen = [&](TBrowseDialog& dialog) {
    // Both conditions are needed. Before the folder is read, the tree holds just the way to the
    // selection and the item is in view without any scrolling, so the 60 rows must be there first.
    // The item's whole rectangle must then lie inside the viewport.
    inView = ProcessUntil([&] {
      const QRect item = dialog.Tree()->visualRect(dialog.Tree()->currentIndex());
      const QModelIndex parent = dialog.Tree()->currentIndex().parent();
      return dialog.Tree()->model()->rowCount(parent) == 60 &&
             dialog.Tree()->viewport()->rect().contains(item);
    });
    dialog.CancelButton()->click();
  };
  folder.Execute();
  EXPECT_TRUE(inView);
}

// For a person to look at: the "Select folder" picker with its "Create folder" button.
TEST_F(BrowseFolderTest, Screenshot) {
  for (const char* name : {"Holidays", "Projects", "Work"})
    std::filesystem::create_directories(data + "/" + name);
  TBrowseDir browseDir;
  browseDir.SetDirectory(data + "/Projects");
  OnOpen = [&](TBrowseDialog& dialog) {
    // Without PICTARO_SCREENSHOTS this saves nothing, and the test still checks that the picker
    // opens once and can be cancelled.
    Screenshot(dialog, "browse-dir");
    dialog.CancelButton()->click();
  };
  EXPECT_FALSE(browseDir.Execute());
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace pictaro
