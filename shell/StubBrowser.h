// Stand-in of the web browser control until the platform's own lands.
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <string>

namespace pictaro::gui {

// Link clicks and direct calls both go through Navigate, so OnBeforeNavigate sees each target
// before it loads and can stop it by setting its bool.
class TWebBrowser : public QTextBrowser {
 public:
  explicit TWebBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Otherwise QTextBrowser would open clicked links itself, without asking OnBeforeNavigate.
    setOpenLinks(false);
    // A widget holds one layout at a time, so an existing one is reused.
    auto* layout = parent->layout() ? parent->layout() : new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
      const QString text = url.isLocalFile() ? url.toLocalFile() : url.toString();
      Navigate(text.toStdString());
    });
  }
  void Navigate(const std::string& target) {
    bool cancel = false;
    if (OnBeforeNavigate) OnBeforeNavigate(target, cancel);
    if (cancel) return;
    // Set after the cancel check: a refused target leaves both the page and Current() as they
    // were.
    FCurrent = target;
    if (target == "about:blank") {
      clear();
    } else {
      setSource(QUrl::fromLocalFile(QString::fromStdString(target)));
    }
  }
  void Refresh() { reload(); }
  const std::string& Current() const { return FCurrent; }
  std::function<void(const std::string&, bool&)> OnBeforeNavigate;

 private:
  std::string FCurrent;
};

}  // namespace pictaro::gui
