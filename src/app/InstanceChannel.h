#pragma once
// One editor per user: the first launch listens on a local socket named for its user; a later
// launch hands its photos to it and ends. The running program opens them as any other open
// request, through the document controller's one document. Who is first is settled by a lock on
// a file beside the socket, taken atomically and held for the channel's life (the system drops it
// when the process ends, however it ends), so two launches at the same instant never both listen.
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

    enum class Start {
        First,      // this program holds the channel and listens
        HandedOver, // the running program took the files: this launch ends
        Alone,      // nobody took the files and the channel cannot be had: run without listening
    };
    // A launch's way in: claims the channel, or hands the files to the program that holds it,
    // waiting for one that is still starting, up to `timeoutMilliseconds`.
    Start start(const QStringList& files, int timeoutMilliseconds = 5000);

    // Gives the files (possibly none: the running program then comes to the front) to a program
    // already listening; true once it confirmed them. False when none listens.
    bool handOver(const QStringList& files, int timeoutMilliseconds = 2000);
    // Claims the channel and starts listening; false when another channel holds it. A socket left by
    // a program that ended without closing it is replaced.
    bool listen();
    const QString& name() const { return _name; }
    // Why the last start or listen could not claim the channel, naming the file; empty when another
    // program simply holds it.
    const QString& problem() const { return _problem; }

  signals:
    // Files another launch handed over, absolute paths in its order.
    void filesReceived(const QStringList& files);

  private:
    enum class Handing { Taken, NobodyThere, NoAnswer };
    Handing handTo(const QStringList& files, int timeoutMilliseconds);
    enum class Claim { Claimed, Held, Unavailable };
    Claim claim();
    void releaseClaim();
    void receive(QLocalSocket* socket);

    QString _name;
    QLocalServer _server;
    int _claim = -1; // the locked file's descriptor while this channel is the first
    QString _problem;
};
