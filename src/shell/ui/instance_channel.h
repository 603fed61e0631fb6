// The single-instance message channel of a login session: the running
// program listens on a local socket; a second start connects, asks the
// running window to come to the front, and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace lumidesk {

class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit CInstanceChannel(QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // Starts listening (a stale socket file of a crashed run is removed
    // first; the session lock guarantees no live owner).
    bool Listen(const QString& name);

    // Asks the running instance to come to the front and, with a path, to
    // open that file or folder; true when the request was delivered.
    static bool NotifyRunning(const QString& name, int waitMs = 2000, const QString& path = QString());

    static constexpr const char* kActivate = "activate\n";

signals:
    void activateRequested();
    // A second start named a file or folder (an absolute path).
    void openRequested(const QString& path);

private:
    QLocalServer* server_ = nullptr;
};

// Restores a minimized window and brings it to the front.
void BringToFront(class QWidget* window);

}  // namespace lumidesk
