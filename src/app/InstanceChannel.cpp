#include "app/InstanceChannel.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A launch's message: the files, then the listener answers one byte once it has them.
constexpr char kReceived = '1';

// How often a launch looks again for a first program that holds the channel but is not
// listening yet.
constexpr int kRetryMilliseconds = 20;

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

InstanceChannel::~InstanceChannel() {
    _server.close();
    releaseClaim();
}

InstanceChannel::Start InstanceChannel::start(const QStringList& files, int timeoutMilliseconds) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    for (;;) {
        // A program that listens takes them, even one without the claim (an earlier version).
        switch (handTo(files, int(std::max<qint64>(1, deadline.remainingTime())))) {
        case Handing::Taken:
            return Start::HandedOver;
        case Handing::NoAnswer:
            // It may have taken them all the same: handing them again could open them twice.
            return Start::Alone;
        case Handing::NobodyThere:
            break;
        }
        if (listen()) return Start::First;
        // The holder is between its claim and its listening, or is ending: look again.
        if (!_problem.isEmpty() || deadline.hasExpired()) return Start::Alone;
        QThread::msleep(kRetryMilliseconds);
    }
}

bool InstanceChannel::handOver(const QStringList& files, int timeoutMilliseconds) {
    return handTo(files, timeoutMilliseconds) == Handing::Taken;
}

InstanceChannel::Handing InstanceChannel::handTo(const QStringList& files, int timeoutMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMilliseconds)) return Handing::NobodyThere;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMilliseconds)) return Handing::NoAnswer;
    // A listener that hangs or dies before answering has not taken the files.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMilliseconds)) return Handing::NoAnswer;
    char answer = 0;
    return socket.getChar(&answer) && answer == kReceived ? Handing::Taken : Handing::NoAnswer;
}

bool InstanceChannel::listen() {
    if (_server.isListening()) return true;
    if (claim() != Claim::Claimed) return false;
    // Whoever held the claim before has ended: a socket there is stale. (Qt puts a user-only socket
    // in place by renaming, which replaces a live one; the claim is what keeps that from happening.)
    QLocalServer::removeServer(_name);
    if (_server.listen(_name)) return true;
    _problem = QStringLiteral("cannot listen on %1: %2").arg(_name, _server.errorString());
    releaseClaim();
    return false;
}

InstanceChannel::Claim InstanceChannel::claim() {
    _problem.clear();
    if (_claim >= 0) return Claim::Claimed;
    const QString path = _name + QStringLiteral(".lock");
    const QByteArray file = QFile::encodeName(path);
    // Never through a link, and only a file of this user's: the temporary folder is shared.
    const int descriptor = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        _problem =
            QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::Unavailable;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_uid != ::geteuid() || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        _problem = QStringLiteral("cannot use %1: it is not a file of this user's").arg(path);
        return Claim::Unavailable;
    }
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(descriptor);
        if (error == EWOULDBLOCK) return Claim::Held;
        _problem =
            QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return Claim::Unavailable;
    }
    _claim = descriptor;
    return Claim::Claimed;
}

void InstanceChannel::releaseClaim() {
    if (_claim < 0) return;
    ::close(_claim); // the lock goes with the last descriptor of the open file
    _claim = -1;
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
