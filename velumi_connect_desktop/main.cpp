#include "platform/OnDemandModule.h"
#include "platform/PlatformException.h"
#include "platform/ProcessProtection.h"
#include "velumi_connect_desktop/CommandLine.h"
#include "velumi_connect_desktop/GuiModule.h"
#include "velumi_connect_desktop/cli/CommandRunner.h"

#include <QStringList>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The app, from its module.
int runApp(int argc, char** argv) {
    const OnDemandModule module(
        QStringLiteral("The app's module"), QStringLiteral("GUI_MODULE_MISSING"),
        OnDemandModule::searchPaths(VELUMI_GUI_MODULE_FROM_BINDIR, VELUMI_GUI_MODULE_IN_BUILD_TREE));
    try {
        const auto* functions = static_cast<const gui_module::Functions*>(
            module.functions(gui_module::entryPointName, [](QFunctionPointer entry) -> const void* {
                return reinterpret_cast<gui_module::EntryPoint>(entry)();
            }));
        return functions->run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velumi-desktop: cannot start: %s\n", error.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
#ifdef VELUMI_PROTECT_PROCESS
    // Release builds: no core dumps and no reading of this process's memory by other processes of the
    // user (the app and the commands hold tokens and key material). Development builds keep core dumps.
    protectProcessMemory();
#endif
    if (argc > 1 && std::strcmp(argv[1], gui_module::titleBarInstanceArgument) == 0) {
        return runApp(argc, argv);
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // The commands (--status, --check-expiry, --help, ...) run here, without the GUI libraries.
    const CommandLine commandLine(arguments);
    if (commandLine.command() != CommandLine::Command::startApp) {
        return runCommand(commandLine, argc, argv);
    }
    return runApp(argc, argv);
}
