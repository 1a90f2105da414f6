// The Options dialog: projects directory, picture and page extensions, the
// thumbnail size and whether https links and responsive pictures are followed. It opens with the
// main window's current values; OK applies them in order, Cancel changes nothing.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pictaro {

class TBrowseDir;
class TMainState;

class TOptionsDialog : public QDialog {
 public:
  TOptionsDialog(QWidget* owner, TMainState& state);

  void FormShow();
  void Button1Click();
  void OKBtnClick();

  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Follow https links and responsive pictures"
  QPushButton* Button1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  TBrowseDir* BrowseDir1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TMainState& FState;
};

}  // namespace pictaro
