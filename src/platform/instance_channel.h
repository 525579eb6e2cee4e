#pragma once
// The running copy hears the file names of later starts over a local socket in the user's
// runtime folder, next to the single-instance lock.

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace kalvane {

// Names as a later start hands them over: each made absolute in that start's working folder;
// wildcards stay for the running copy to expand. Empty names are dropped.
QStringList absolute_names(const QStringList& names, const QString& working_folder);

// The running copy's end. Only the holder of the single-instance lock may listen: it replaces
// a socket file left behind by a copy that crashed.
class InstanceServer : public QObject {
    Q_OBJECT
  public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    bool listen(const QString& socket_path);

  signals:
    void names_received(const QStringList& names);

  private:
    void take(QLocalSocket* socket);
    QLocalServer* server_;
};

// A later start's end: hands names to the running copy listening at socket_path. True when
// that copy took them; false when none answered within timeout_ms.
bool send_to_running_copy(const QString& socket_path, const QStringList& names,
                          int timeout_ms = 5000);

}  // namespace kalvane
