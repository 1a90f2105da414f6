#include "platform/gui/SingleInstance.h"

#include <sys/stat.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace pictaro::gui {

namespace {

// The folder's identity; its path when it cannot be looked at.
std::string FolderIdentity(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return folder;
  return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

constexpr int ConnectMilliseconds = 1000;

}  // namespace

TSingleInstance::TSingleInstance(const std::string& programDir)
    : FClassName("Pictaro-" + FolderIdentity(programDir)),
      FHolder(std::make_unique<platform::WindowClassHolder>(FClassName)) {
  if (First()) Listen();
}

TSingleInstance::~TSingleInstance() = default;

void TSingleInstance::Listen() {
  const QString path = QString::fromStdString(platform::WindowClassSocket(FClassName));
  // A socket left by a copy that was killed: the class is ours now, so is its name.
  QLocalServer::removeServer(path);
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(path)) return;  // then no later copy can call this one forward
  connect(FServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
      socket->deleteLater();
      if (OnActivate) OnActivate();
    }
  });
}

void TSingleInstance::ActivateRunning() const {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(platform::WindowClassSocket(FClassName)));
  if (socket.waitForConnected(ConnectMilliseconds)) socket.disconnectFromServer();
}

}  // namespace pictaro::gui
