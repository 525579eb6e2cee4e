/*
 * Passes file names from a later start to the running copy over a local socket. The sender writes
 * a magic number and a string list, then waits for a one-byte receipt; the server gathers input
 * until the message is whole, answers, disconnects and emits names_received. Both ends must agree
 * on stream version, field order, magic and receipt byte.
 */
#include "platform/instance_channel.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace kalvane {

namespace {

constexpr quint32 kMagic = 0x4B4C5631;  // "KLV1"
constexpr char kTaken = 'K';
// Far more than any command line holds; a peer sending more is not a copy of this program.
constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;
constexpr int kPeerTimeoutMs = 10000;

}  // namespace

QStringList absolute_names(const QStringList& names, const QString& working_folder) {
    const QDir folder(working_folder);
    QStringList out;
    for (const QString& name : names) {
        if (!name.isEmpty())
            out << QDir::cleanPath(folder.absoluteFilePath(name));
    }
    return out;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            take(socket);
    });
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socket_path) {
    if (server_->listen(socket_path))
        return true;
    // This would also take the name from a live server, which is why the lock must be held first.
    QLocalServer::removeServer(socket_path);
    return server_->listen(socket_path);
}

void InstanceServer::take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that never finishes is dropped.
    QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
    const auto read = [this, socket] {
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            socket->abort();
            return;
        }
        QDataStream in(socket);
        in.setVersion(QDataStream::Qt_6_0);
        // If the message is incomplete, the commit rolls the socket back, so the next readyRead
        // parses again from the first byte.
        in.startTransaction();
        quint32 magic = 0;
        QStringList names;
        in >> magic >> names;
        if (!in.commitTransaction())
            return;  // not all there yet
        if (magic != kMagic) {
            socket->abort();
            return;
        }
        // The receipt goes out before the signal, so slow handling of the names does not run the
        // sender into its timeout.
        socket->write(&kTaken, 1);
        socket->flush();
        socket->disconnectFromServer();
        emit names_received(names);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    // Data that arrived before readyRead was connected may not be announced again.
    if (socket->bytesAvailable() > 0)
        read();
}

bool send_to_running_copy(const QString& socket_path, const QStringList& names, int timeout_ms) {
    // One deadline covers connecting, writing and waiting for the receipt, so the waits do not
    // each get the full timeout_ms.
    const QDeadlineTimer deadline(timeout_ms);
    QLocalSocket socket;
    // The running copy may be between taking its lock and listening: keep trying a while.
    for (;;) {
        socket.connectToServer(socket_path);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << names;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kTaken;
}

}  // namespace kalvane
