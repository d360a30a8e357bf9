#include "app/InstanceChannel.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// A launch's message: the files, then the listener answers one byte once it has them.
constexpr char kReceived = '1';

} // namespace

QString InstanceChannel::defaultName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/opalene.socket");
    return QDir::tempPath() + QStringLiteral("/opalene-%1.socket").arg(getuid());
}

InstanceChannel::InstanceChannel(QString name, QObject* parent) : QObject(parent), _name(std::move(name)) {
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
            receive(socket);
        }
    });
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::handOver(const QStringList& files, int timeoutMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMilliseconds)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMilliseconds)) return false;
    // A listener that hangs or dies before answering has not taken the files.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMilliseconds)) return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kReceived;
}

bool InstanceChannel::listen() {
    // Someone answers there: not ours to take. (Qt puts a user-only socket in place by renaming,
    // which would silently replace a live one.)
    QLocalSocket probe;
    probe.connectToServer(_name);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(_name);
    return _server.listen(_name);
}

void InstanceChannel::receive(QLocalSocket* socket) {
    QDataStream in(socket);
    in.startTransaction();
    QStringList files;
    in >> files;
    if (!in.commitTransaction()) return; // the rest is still on its way
    socket->putChar(kReceived);
    socket->flush();
    emit filesReceived(files);
}
