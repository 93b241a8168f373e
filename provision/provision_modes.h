// What each of corvel-provision's modes takes and refuses, once the standard options, the
// platform and the history's options have had their say. Each fills in its part of the line,
// action included, or says why the line is refused.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

#include "provision/provision_command_line.h"
#include "provision/provision_options.h"

namespace corvel {

// --list-ports, and nothing else.
std::optional<QString> ReadListPorts(const QStringList& arguments, ProvisionCommandLine& line);

// --learn-sockets FILE, and nothing else.
std::optional<QString> ReadLearnSockets(const ProvisionOptions& options,
                                        const QCommandLineParser& parser,
                                        ProvisionCommandLine& line);

// --check PROFILE: sends nothing, so no PORT, report or trace.
std::optional<QString> ReadCheck(const ProvisionOptions& options, const QCommandLineParser& parser,
                                 ProvisionCommandLine& line);

// --watch PROFILE (the station); also reads --watch-dir, --sockets and --include-present, which
// need it.
std::optional<QString> ReadWatch(const ProvisionOptions& options, const QCommandLineParser& parser,
                                 ProvisionCommandLine& line);

// PROFILE PORT...: every PORT a device of its own.
std::optional<QString> ReadPortsRun(const ProvisionOptions& options,
                                    const QCommandLineParser& parser, ProvisionCommandLine& line);

}  // namespace corvel
