/*
 * Carries a one-line text request from a second start of the program to the one already running.
 * Listen opens the local server and turns requests into signals; NotifyRunning is the sending side
 * and works with blocking waits, so it needs no event loop. The request is the word activate,
 * optionally followed by a path in UTF-8.
 */
#include "shell/ui/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace lumidesk {

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent) {}

CInstanceChannel::~CInstanceChannel() {
    if (server_) server_->close();
}

bool CInstanceChannel::Listen(const QString& name) {
    if (!server_) server_ = new QLocalServer(this);
    QLocalServer::removeServer(name);
    // The access option takes effect when listen creates the socket, so it has to be set before.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) return false;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                const QByteArray request = socket->readAll();
                if (request.startsWith(QByteArray("activate"))) {
                    emit activateRequested();
                    // "activate <path>\n": the file or folder of the second start.
                    const QString path = QString::fromUtf8(request.mid(8)).trimmed();
                    // For "activate /data/a.raw\n", skipping 8 characters and trimming leaves
                    // /data/a.raw; a plain "activate\n" leaves nothing, so activateRequested is
                    // the one signal sent.
                    if (!path.isEmpty()) emit openRequested(path);
                }
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

bool CInstanceChannel::NotifyRunning(const QString& name, int waitMs, const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(waitMs)) return false;
    if (path.isEmpty()) socket.write(kActivate);
    else socket.write("activate " + path.toUtf8() + "\n");
    // Connecting and writing each wait up to waitMs, so a default call can block for about four
    // seconds. No answer is read: true means that the bytes went out, not that the request was
    // handled.
    const bool written = socket.waitForBytesWritten(waitMs);
    socket.disconnectFromServer();
    return written;
}

void BringToFront(QWidget* window) {
    if (!window) return;
    // show() alone would leave a minimized window minimized.
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace lumidesk
