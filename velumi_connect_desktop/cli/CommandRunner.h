#pragma once

class CommandLine;

// Runs a command line that does not start the app (--help, --version, --check-expiry, --status, or an
// invalid one) with a QCoreApplication, so no window and no web engine start. Returns the exit status.
int runCommand(const CommandLine& commandLine, int argc, char** argv);
