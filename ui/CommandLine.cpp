#include "ui/CommandLine.h"

#include <QCommandLineParser>

namespace tavrel::ui {

StartRequest parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tavrel prepares infrared remote-control codes: Pronto learned codes\n"
                       "into 256-byte LIR blocks, kept in libraries of 1024 named codes."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    const QCommandLineOption master(QStringLiteral("master"),
                                    QStringLiteral("Open MASTER.lir as the master library."),
                                    QStringLiteral("MASTER.lir"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(master);
    parser.addPositionalArgument(QStringLiteral("EDIT.lir"),
                                 QStringLiteral("Open EDIT.lir as the edit library."),
                                 QStringLiteral("[EDIT.lir]"));

    StartRequest request;
    if (!parser.parse(arguments)) {
        request.exitStatus = 2;
        request.output = QStringLiteral("tavrel: %1\nTry tavrel --help.\n").arg(parser.errorText());
        request.outputIsError = true;
        return request;
    }
    if (parser.isSet(help)) {
        request.exitStatus = 0;
        // The help names the program as it is installed, however it was started.
        const QString text = parser.helpText();
        request.output =
            QStringLiteral("Usage: tavrel") + text.mid(text.indexOf(QStringLiteral(" [")));
        return request;
    }
    if (parser.isSet(version)) {
        request.exitStatus = 0;
        request.output = QStringLiteral("tavrel " TAVREL_VERSION "\n");
        return request;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        request.exitStatus = 2;
        request.output = QStringLiteral("tavrel: one edit library at most\nTry tavrel --help.\n");
        request.outputIsError = true;
        return request;
    }
    request.editFile = files.value(0);
    request.masterFile = parser.value(master);
    return request;
}

} // namespace tavrel::ui
