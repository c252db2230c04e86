/*
 * Hands the process arguments to runVelumiDesktop() and returns its exit status.
 */
#include "velumi_connect_desktop/Startup.h"

int main(int argc, char** argv) {
    return runVelumiDesktop(argc, argv);
}
