#pragma once
// The program's command line, read before any window opens: --help, --version and the photos to
// open, given as paths (made absolute against the folder the program was started in) or as
// file:// addresses, as a desktop's "Open with" passes them. A plain value so a table of cases can
// check every outcome.
#include <QString>
#include <QStringList>

class CommandLine {
  public:
    enum class Action {
        Run,         // start (or hand the files to the running program)
        ShowHelp,    // print `output` on standard output, exit 0
        ShowVersion, // the same
        Fail,        // print `errors` on standard error, exit `exitStatus`
    };

    Action action = Action::Run;
    // Absolute local paths, in the order given; only the first is edited.
    QStringList files;
    // The installed program's own check: open the photo, report whether the resources were found
    // and exit (not shown in the help).
    bool checkInstallation = false;
    QString output;
    // Said on standard error: the reason for a failure, or a warning when running (a second photo).
    QString errors;
    int exitStatus = 0;

    // `arguments` starts with the program's name. Unknown options fail with status 2.
    static CommandLine parse(const QStringList& arguments, const QString& workingDirectory);
};
