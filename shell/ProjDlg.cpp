/*
 * Collects a new project's name, start page and limits, and passes them to
 * TMainState::CreateProject when OK is pressed. SetDefaults and SetSampleProject overwrite all the
 * input fields through Fill, while SetStartPage changes the address alone, so it has to come after
 * them to have an effect. Button1Click opens the limits as wide as the boxes allow. Nothing
 * reaches the state before OKBtnClick.
 */
#include "shell/ProjDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Utf8.h"
#include "shell/core/MainState.h"

namespace pictaro {

namespace {

// Labels size themselves to their text (auto-size); a right-aligned one keeps
// its right edge, where it meets its spin box.
QLabel* Label(QWidget* parent, const char* name, const char* caption, QRect geometry,
              Qt::Alignment align = Qt::AlignLeft) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->adjustSize();
  // QRect::right() is the last column inside the rectangle, hence the + 1. For {20, 136, 87, 13}
  // it is 106, so the edge lies at 107 and a label 80 wide starts at 27. The given width matters
  // only for this alignment, and the height isn't used.
  const int left = align & Qt::AlignRight ? geometry.right() + 1 - label->width() : geometry.left();
  label->move(left, geometry.top());
  return label;
}

QSpinBox* Spin(QWidget* parent, const char* name, QRect geometry, int min, int max, int step,
               int digits) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setGeometry(geometry);
  spin->setRange(min, max);
  spin->setSingleStep(step);
  // Caps the number of characters in the box's inner line edit, so digits must be enough for max:
  // 3 for a maximum of 300.
  spin->findChild<QLineEdit*>()->setMaxLength(digits);
  return spin;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  // Buttons in a QDialog are auto-default, and a focused one would take Enter for itself. With
  // that off, Enter goes to OKBtn even while Button1 or CancelBtn has the focus.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TProjDialog::TProjDialog(QWidget* owner, TMainState& state) : QDialog(owner), FState(state) {
  setObjectName("ProjDialog");
  setWindowTitle("Create New Project");
  setFixedSize(413, 221);

  Label(this, "Label8", "Project name", {20, 8, 62, 13});
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName("Edit2");
  Edit2->setGeometry(20, 24, 377, 21);
  Label(this, "Label1", "Start at page", {20, 52, 61, 13});
  Edit1 = new QLineEdit("http://", this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(20, 68, 377, 21);
  CheckBox1 = new QCheckBox("Scan upper directories", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(20, 100, 185, 17);
  CheckBox1->setChecked(true);
  Button1 = Button(this, "Button1", "Entire web site", {304, 96, 94, 25});
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  Label(this, "Label6", "Follow links up to", {20, 136, 87, 13}, Qt::AlignRight);
  SpinEdit3 = Spin(this, "SpinEdit3", {124, 132, 57, 22}, 0, 9, 1, 1);
  // This and the other starting values last until the first Fill; after that the defaults come
  // from TNewProjectFields.
  SpinEdit3->setValue(2);
  Label(this, "Label7", "levels (1..9)", {196, 136, 54, 13});
  Label(this, "Label2", "Scan up to", {20, 164, 87, 13}, Qt::AlignRight);
  SpinEdit1 = Spin(this, "SpinEdit1", {124, 160, 57, 22}, 1, 99, 10, 2);
  SpinEdit1->setValue(20);
  Label(this, "Label3", "pages (1..99)", {196, 164, 62, 13});
  Label(this, "Label4", "Get up to", {20, 192, 87, 13}, Qt::AlignRight);
  SpinEdit2 = Spin(this, "SpinEdit2", {124, 188, 57, 22}, 1, 300, 10, 3);
  SpinEdit2->setValue(60);
  Label(this, "Label5", "images (1..300)", {196, 192, 72, 13});

  OKBtn = Button(this, "OKBtn", "OK", {323, 152, 75, 25});
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  CancelBtn = Button(this, "CancelBtn", "Cancel", {323, 184, 75, 25});
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets each input field, so nothing typed earlier survives. The spin boxes clamp a limit outside
// their range, such as 120 pages to 99.
void TProjDialog::Fill(const TNewProjectFields& fields) {
  Edit1->setText(gui::Text(fields.Url));
  Edit2->setText(gui::Text(fields.Name));
  CheckBox1->setChecked(fields.ScanUpper);
  SpinEdit3->setValue(fields.MaxLevels);
  SpinEdit1->setValue(fields.MaxPages);
  SpinEdit2->setValue(fields.MaxImages);
}

void TProjDialog::SetDefaults() {
  Fill(TNewProjectFields{});
  Edit2->setFocus();
}

void TProjDialog::SetSampleProject(const std::string& samplePage) {
  TNewProjectFields sample;
  sample.Name = "Sample Project";
  sample.Url = samplePage;
  Fill(sample);
}

void TProjDialog::SetStartPage(const std::string& url) { Edit1->setText(gui::Text(url)); }

// Raises each limit to its box's maximum; name and start page stay as typed.
void TProjDialog::Button1Click() {
  SpinEdit3->setValue(9);
  SpinEdit1->setValue(99);
  SpinEdit2->setValue(300);
  CheckBox1->setChecked(true);
}

// Reads the text instead of value(), so the result may lie outside the box's range. For a box of
// 1..99, an empty text gives 1 but the text "0" gives 0.
int TProjDialog::SpinText(const QSpinBox* spin) {
  bool whole = false;
  const int value = spin->cleanText().trimmed().toInt(&whole);
  return whole ? value : spin->minimum();
}

void TProjDialog::OKBtnClick() {
  TNewProjectFields fields;
  fields.Name = gui::Bytes(Edit2->text());
  fields.Url = gui::Bytes(Edit1->text());
  fields.ScanUpper = CheckBox1->isChecked();
  fields.MaxLevels = SpinText(SpinEdit3);
  fields.MaxPages = SpinText(SpinEdit1);
  fields.MaxImages = SpinText(SpinEdit2);
  // accept() is reached only when CreateProject returns normally. An exception leaves the dialog
  // open with its fields untouched.
  FState.CreateProject(fields, gui::Confirm);
  accept();
}

}  // namespace pictaro
