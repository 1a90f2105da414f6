// The About box: the program's name, version and maker, and two links that run
// the main window's "Web site" and "Email support" commands.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace pictaro {

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* owner);

  void Label1Click();
  void Label2Click();

  // The main window's commands the two links run.
  std::function<void()> OnWebSite;
  std::function<void()> OnEmailSupport;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* OKButton = nullptr;
};

}  // namespace pictaro
