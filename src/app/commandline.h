#pragma once

#include "app/options.h"
#include "engine/proxysettings.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace ornivex::app {

// What "ornivex --download LIST ..." was asked to do.
struct CommandLine {
    QString list;          // a file, or "-" for standard input; empty when addresses are given instead
    QStringList addresses; // "--download URL ...": the list's lines, in the order given
    // Every switch starts off and every text empty (the save folder: the current folder); only the
    // options given change them.
    Options options;
    std::optional<QString> report; // none when not asked for
    bool expand = false;           // the list's ranges become their lines before the run
    bool check = false;            // only ask every line about its file: a CSV on standard output
    bool quiet = false;            // no line per finished line and no progress line
    engine::ProxySettings proxy;   // none unless --proxy chose one
    bool help = false;
    bool version = false;
};

// The arguments after the program's name; nothing (and the reason in error) when they are not usable.
std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error);

// Runs the lines of the list through the download engine without a window: one line per finished line
// and a summary on standard error. Exit codes: 0 every line downloaded, 1 any failed, 2 a usage error
// or an unreadable list or folder. Reads and writes no settings.ini and no list.txt. With --check the lines
// are only asked about their files (CSV rows on out, a summary on err; 0 nothing flagged, 1 something
// was), and nothing is saved.
int RunCommandLine(const QStringList& arguments, const QString& executablePath, std::FILE* out,
                   std::FILE* err);

// Whether the program was started with arguments for the command line rather than for its window: any
// argument but web addresses (http:// or https://), which the window takes into its list.
bool IsCommandLine(int argc, char** argv);

} // namespace ornivex::app
