#include "shell/AbtDlg.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "shell/Icons.h"
#include "shell/Product.h"

namespace pictaro {

namespace {

// The product's name in bold serif, written three times over itself: black,
// white one pixel lower right, maroon on top, for a raised look.
class TRaisedTitle : public QWidget {
 public:
  explicit TRaisedTitle(QWidget* parent) : QWidget(parent) {
    FFont = QFont("Times New Roman");
    FFont.setStyleHint(QFont::Serif);
    FFont.setPixelSize(29);
    FFont.setBold(true);
    setGeometry(92, 16, 120, 36);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(FFont);
    const int baseline = QFontMetrics(FFont).ascent();
    const struct {
      QColor Color;
      int Dx, Dy;
    } layers[] = {{Qt::black, 0, 0}, {Qt::white, 2, 2}, {QColor(0x80, 0, 0), 1, 1}};
    for (const auto& layer : layers) {
      painter.setPen(layer.Color);
      painter.drawText(layer.Dx, baseline + layer.Dy, ProductName);
    }
  }

 private:
  QFont FFont;
};

// A link label: blue, underlined, the hand cursor; a click runs the handler. A
// text wider than the room left of the OK button is shortened with an ellipsis
// and shown whole as the tooltip.
class TLinkLabel : public QLabel {
 public:
  TLinkLabel(const QString& text, QWidget* parent, int maxWidth, std::function<void()> onClick)
      : QLabel(parent), FOnClick(std::move(onClick)) {
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    setStyleSheet("color: blue;");
    setCursor(Qt::PointingHandCursor);
    setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, maxWidth));
    if (this->text() != text) setToolTip(text);
    adjustSize();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { FOnClick(); }

 private:
  std::function<void()> FOnClick;
};

QLabel* Text(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->move(left, top);
  label->adjustSize();
  return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName("AboutBox");
  setWindowTitle(QString("About ") + ProductName);
  setFixedSize(243, 180);

  auto* outer = new QFrame(this);
  outer->setObjectName("Panel1");
  outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  outer->setGeometry(8, 8, 225, 161);
  auto* inner = new QFrame(outer);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);
  inner->setGeometry(1, 1, 223, 159);

  auto* icon = new QLabel(outer);
  icon->setObjectName("ProgramIcon");
  icon->setPixmap(QPixmap::fromImage(ProgramIcon(32)));
  icon->setGeometry(24, 20, 32, 32);
  new TRaisedTitle(outer);
  QLabel* version = Text(outer, QString("Version ") + ProductVersion, 108, 52);
  QFont italic = version->font();
  italic.setItalic(true);
  version->setFont(italic);
  version->adjustSize();
  Text(outer, "Made by the Pictaro developers.", 16, 76);

  constexpr int LinkRoom = 139 - 12 - 4;  // left of the OK button
  Label1 = new TLinkLabel(ProductWebSite, outer, LinkRoom, [this] { Label1Click(); });
  Label1->setObjectName("Label1");
  Label1->move(12, 112);
  Label2 = new TLinkLabel(SupportEmail, outer, LinkRoom, [this] { Label2Click(); });
  Label2->setObjectName("Label2");
  Label2->move(12, 132);

  OKButton = new QPushButton("OK", outer);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(139, 124, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::Label1Click() {
  if (OnWebSite) OnWebSite();
}

void TAboutBox::Label2Click() {
  if (OnEmailSupport) OnEmailSupport();
}

}  // namespace pictaro
