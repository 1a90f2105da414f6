/*
 * Builds the options dialog in code and carries five settings between its widgets and the
 * TMainState it was given. Each show event refills the widgets from the state through FormShow, so
 * edits dropped with Cancel don't come back at the next opening. Until OKBtnClick writes the
 * values through the state's setters, the edits live in the widgets alone. Text passes through
 * gui::Text on its way in and gui::Bytes on its way out.
 */
#include "shell/OptDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "components/BrowsDir.h"
#include "platform/gui/Utf8.h"
#include "shell/core/MainState.h"

namespace pictaro {

namespace {

using gui::Bytes;
using gui::Text;

void Label(QWidget* parent, const char* caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->move(left, top);
  label->adjustSize();
}

QLineEdit* Edit(QWidget* parent, const char* name, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(12, top, 289, 21);
  return edit;
}

// Letters typed into an extension field are turned to upper case at once.
void TypeUpperCase(QLineEdit* edit) {
  // textEdited fires for the user's edits but not for setText, so the setText below doesn't call
  // this handler again, and text put in by FormShow keeps its case. setText also moves the cursor
  // to the end; restoring it lets typing go on mid-text: "p" typed into "JG" after the J gives
  // "JPG" with the cursor still before the G.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const int cursor = edit->cursorPosition();
    edit->setText(text.toUpper());
    edit->setCursorPosition(cursor);
  });
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(left, top, 75, 25);
  return button;
}

}  // namespace

TOptionsDialog::TOptionsDialog(QWidget* owner, TMainState& state) : QDialog(owner), FState(state) {
  setObjectName("OptionsDialog");
  setWindowTitle("Options");
  // One row taller than the four fields need: the check box sits between the
  // thumbnail size and the buttons.
  setFixedSize(313, 273);

  Label(this, "Projects directory", 12, 8);
  Edit1 = Edit(this, "Edit1", 24);
  Button1 = Button(this, "Button1", "&Browse", 224, 56);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Label(this, "Image extensions", 12, 76);
  Edit2 = Edit(this, "Edit2", 92);
  TypeUpperCase(Edit2);
  Label(this, "Web page extensions", 12, 124);
  Edit3 = Edit(this, "Edit3", 140);
  TypeUpperCase(Edit3);
  Label(this, "Thumbnail size", 12, 172);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(12, 188, 73, 22);
  // The box clamps whatever FormShow puts in: a stored size of 8 shows as 16, and OK then writes
  // 16 back to the state.
  SpinEdit1->setRange(16, 512);
  SpinEdit1->setValue(64);
  CheckBox1 = new QCheckBox("Follow https links and responsive pictures", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(12, 216, 289, 17);

  OKBtn = Button(this, "OKBtn", "OK", 143, 240);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  CancelBtn = Button(this, "CancelBtn", "Cancel", 223, 240);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  BrowseDir1 = new TBrowseDir(this);
  BrowseDir1->setObjectName("BrowseDir1");
  BrowseDir1->SetDirectory("/");
}

void TOptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TOptionsDialog::FormShow() {
  Edit1->setText(Text(FState.ProjDir()));
  Edit2->setText(Text(FState.ImgExt()));
  Edit3->setText(Text(FState.PageExt()));
  SpinEdit1->setValue(FState.ThumbSize());
  CheckBox1->setChecked(FState.ModernWeb());
}

void TOptionsDialog::Button1Click() {
  // Browsing starts from the directory typed in the field, even if it isn't saved yet. When
  // Execute returns false the field stays as it was.
  BrowseDir1->SetDirectory(Bytes(Edit1->text()));
  if (BrowseDir1->Execute()) Edit1->setText(Text(BrowseDir1->Directory()));
}

void TOptionsDialog::OKBtnClick() {
  FState.SetProjDir(Bytes(Edit1->text()));
  FState.SetImgExt(Bytes(Edit2->text()));
  FState.SetPageExt(Bytes(Edit3->text()));
  FState.SetThumbSize(SpinEdit1->value());
  FState.SetModernWeb(CheckBox1->isChecked());
  accept();
}

}  // namespace pictaro
