/*
 * Gives the executable runVelumiDesktop through one C symbol, whose name must match
 * entryPointName.
 */
#include "velumi_connect_desktop/GuiModule.h"
#include "velumi_connect_desktop/Startup.h"

#include <QtGlobal>

namespace {

constexpr gui_module::Functions functions{&runVelumiDesktop};

} // namespace

extern "C" Q_DECL_EXPORT const gui_module::Functions* velumi_gui_module_functions() {
    return &functions;
}
