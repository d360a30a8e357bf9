/*
 * Turns the launch's argument list into a CommandLine value without printing or exiting. parse
 * sets up a QCommandLineParser and lets help, then version, answer first. It then reports a parse
 * error, and only after that turns each positional argument into an absolute local path. Every
 * usage error is built by one helper, so all of them share the same two-line text and status.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifndef OPALENE_VERSION
#define OPALENE_VERSION ""
#endif

namespace {

// Exit status given to every usage failure that failure() builds.
constexpr int kUsageStatus = 2;

// The base name of the first argument. An empty list, or a first argument with no file name (such
// as one ending in a slash), falls back to "opalene".
QString programName(const QStringList& arguments) {
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("opalene") : name;
}

CommandLine failure(const QString& program, const QString& message) {
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.exitStatus = kUsageStatus;
    // For program "opalene" and message "unknown option 'x'" this gives "opalene: unknown option
    // 'x'" and then "Try 'opalene --help' for more information.", each ending in a newline.
    line.errors = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, message);
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments, const QString& workingDirectory) {
    const QString program = programName(arguments);
    QCommandLineParser parser;
    // "-v" and "-h" as well as "--version" and "--help"; a word after one dash is one option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Opalene, a photo-effects editor: opens one photo for editing."));
    const QCommandLineOption help({"h", "help"}, QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({"v", "version"}, QStringLiteral("Shows the version and exits."));
    QCommandLineOption check("check-installation");
    check.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(check);
    parser.addPositionalArgument(QStringLiteral("photo"),
                                 QStringLiteral("The photo to open: a path or a file:// address."),
                                 "[photo]");
    // The result is looked at only after help and version, so those two answer even when the rest
    // of the line has errors.
    const bool parsed = parser.parse(arguments);

    // Help and version win over anything else on the line, as they do in other programs.
    CommandLine line;
    if (parser.isSet(help)) {
        line.action = Action::ShowHelp;
        line.output = parser.helpText();
        // The parser names the running application's first argument, or none before it exists.
        const qsizetype start = line.output.indexOf(QStringLiteral("Usage: ")) + 7;
        const qsizetype end = line.output.indexOf(QStringLiteral(" [options]"), start);
        // When "Usage: " is absent, indexOf gives -1 and start becomes 6, so the check skips the
        // replacement. Otherwise the text between it and " [options]" is replaced by the program
        // name.
        if (start >= 7 && end > start) line.output.replace(start, end - start, program);
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::ShowVersion;
        line.output = QStringLiteral("Opalene %1\n").arg(QStringLiteral(OPALENE_VERSION));
        return line;
    }
    if (!parsed) return failure(program, parser.errorText());

    line.checkInstallation = parser.isSet(check);
    const QDir base(workingDirectory);
    for (const QString& argument : parser.positionalArguments()) {
        QString path = argument;
        // A file: address is turned into a path. If that path comes out empty, the argument fails
        // below as an empty name.
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            path = QUrl(argument).toLocalFile();
        } else if (argument.contains(QStringLiteral("://"))) {
            return failure(program,
                           QStringLiteral("cannot open %1: only local files can be opened").arg(argument));
        }
        if (path.isEmpty()) return failure(program, QStringLiteral("an empty photo name was given"));
        // A relative path is resolved against workingDirectory and cleaned: "pics/../a.jpg" from
        // "/work" becomes "/work/a.jpg".
        line.files << QDir::cleanPath(base.absoluteFilePath(path));
    }
    // Extra photos are not an error. The action stays Run and only a warning goes into errors.
    if (line.files.size() > 1) {
        line.errors = QStringLiteral("%1: only one photo is edited at a time: opening %2; not opening %3\n")
                          .arg(program, line.files.first(), line.files.mid(1).join(QStringLiteral(", ")));
    }
    return line;
}
