#pragma once

// The interface between the executable and the app's module (velumi-gui.so): the app with its window,
// Qt Gui, Qt Quick and QML. The executable reads its arguments and runs the commands (--status,
// --check-expiry, ...) itself, and loads the module only to start the app, so that a command never
// links the GUI libraries. The module holds its own copies of the libraries below the app and shares
// no state with the executable's.
namespace gui_module {

struct Functions {
    // The program as a start of the app: runVelumiDesktop. Returns the exit status.
    int (*run)(int argc, char** argv);
};

// The module's one exported function, by this name: gives the module's functions.
using EntryPoint = const Functions* (*)();
inline constexpr const char* entryPointName = "velumi_gui_module_functions";

// The argument of a start that only draws the sign-in window's title bar
// (WebSignInWindow::titleBarInstanceArgument); it goes to the module, which ends it at once.
inline constexpr const char* titleBarInstanceArgument = "--velumi-sign-in-title-bar";

} // namespace gui_module
