#pragma once
// One editor per user: the first launch listens on a local socket named for its user; a later
// launch hands its photos to it and ends. The running program opens them as any other open
// request, through the document controller's one document.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

class InstanceChannel : public QObject {
    Q_OBJECT
  public:
    // The user's own socket: in the runtime folder when the session has one (private to the user),
    // else in the temporary folder with the user's id in its name.
    static QString defaultName();

    explicit InstanceChannel(QString name = defaultName(), QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Gives the files (possibly none: the running program then comes to the front) to a program
    // already listening; true once it confirmed them. False when none listens.
    bool handOver(const QStringList& files, int timeoutMilliseconds = 2000);
    // Starts listening; a socket left by a program that ended without closing it is replaced.
    bool listen();
    const QString& name() const { return _name; }

  signals:
    // Files another launch handed over, absolute paths in its order.
    void filesReceived(const QStringList& files);

  private:
    void receive(QLocalSocket* socket);

    QString _name;
    QLocalServer _server;
};
