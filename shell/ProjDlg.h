// The new-project dialog: a project's name, start page and three limits. OK
// creates the project (folder, first page job, Project.dat, list entry) and
// closes the dialog; a failing check shows its message and the dialog stays open
// with everything typed.
#pragma once

#include <QDialog>
#include <string>

#include "projects/ProjectFolder.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pictaro {

class TMainState;

class TProjDialog : public QDialog {
 public:
  TProjDialog(QWidget* owner, TMainState& state);

  // The fields as a new project starts (TNewProjectFields' values: "http://",
  // no name, upper directories scanned, 2 levels, 20 pages, 60 images); the
  // name field active.
  void SetDefaults();
  // The sample project's fields, whatever the dialog held: "Sample Project" at
  // the sample page, with the other values of a new project.
  void SetSampleProject(const std::string& samplePage);
  // Puts an address into the start-page field (a URL dropped on the list).
  void SetStartPage(const std::string& url);
  void Button1Click();
  void OKBtnClick();

  // A spin box's number as its text says: the minimum when the text is not a
  // whole number, as typed when it is out of range.
  static int SpinText(const QSpinBox* spin);

  QLineEdit* Edit1 = nullptr;  // start page
  QLineEdit* Edit2 = nullptr;  // project name
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QSpinBox* SpinEdit3 = nullptr;  // levels
  QSpinBox* SpinEdit1 = nullptr;  // pages
  QSpinBox* SpinEdit2 = nullptr;  // images
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void Fill(const TNewProjectFields& fields);

  TMainState& FState;
};

}  // namespace pictaro
