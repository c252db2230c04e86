# The application's modules: shared libraries that the executable loads the first time it needs them
# (platform/OnDemandModule.h), so that starting the program does not load the libraries they link.
#
#   velumi_add_module(<target> OUTPUT_NAME <file name without .so> SOURCES <entry point source>...
#                     LIBS <static libraries linked into it>... LOADER_TARGET <library of the loader>
#                     LOADER_SOURCE <source of the loader> DEFINE_PREFIX <prefix>)
#
# The module exports only its entry point (everything linked into it stays its own) and is installed in
# <libdir>/velumi-desktop/. The loader's source gets <prefix>_FROM_BINDIR, the installed module relative
# to the executable's folder, and <prefix>_IN_BUILD_TREE: in development builds the module in the build
# tree (so the tests find it), else nullptr. Whatever links the loader's library needs the module
# built, so the loader's library depends on the module.
set(VELUMI_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/velumi-desktop)

function(velumi_add_module target)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME;LOADER_TARGET;LOADER_SOURCE;DEFINE_PREFIX" "SOURCES;LIBS" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    # Every symbol resolved within the module or the libraries it names. Not for the fuzzers: clang links
    # the sanitizer runtime into the executable only, and the module finds it there.
    if(NOT VELUMI_FUZZ)
        target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION ${VELUMI_MODULE_DIR})
    _velumi_tell_loader(${target} ${ARG_OUTPUT_NAME}.so ${ARG_LOADER_TARGET} ${ARG_LOADER_SOURCE} ${ARG_DEFINE_PREFIX})
endfunction()

# A helper program installed beside the modules, found by its starter as a module is found by its loader:
#
#   velumi_add_module_program(<target> OUTPUT_NAME <file name> SOURCES <source>... LIBS <libraries>...
#                             LOADER_TARGET <library of the starter> LOADER_SOURCE <source of the starter>
#                             DEFINE_PREFIX <prefix>)
function(velumi_add_module_program target)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME;LOADER_TARGET;LOADER_SOURCE;DEFINE_PREFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    install(TARGETS ${target} RUNTIME DESTINATION ${VELUMI_MODULE_DIR})
    _velumi_tell_loader(${target} ${ARG_OUTPUT_NAME} ${ARG_LOADER_TARGET} ${ARG_LOADER_SOURCE} ${ARG_DEFINE_PREFIX})
endfunction()

# The loader's source (in the loader target's folder) gets <prefix>_FROM_BINDIR and <prefix>_IN_BUILD_TREE for the file of <target>.
function(_velumi_tell_loader target file loader_target loader_source prefix)
    file(RELATIVE_PATH from_bindir
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/velumi-desktop/${file})
    set_property(SOURCE ${loader_source} TARGET_DIRECTORY ${loader_target} APPEND PROPERTY COMPILE_DEFINITIONS
        ${prefix}_FROM_BINDIR="${from_bindir}")
    set(in_build_tree nullptr)
    if(VELUMI_DEV_BUILD)
        set(in_build_tree "\"$<TARGET_FILE:${target}>\"")
    endif()
    set_property(SOURCE ${loader_source} TARGET_DIRECTORY ${loader_target} APPEND PROPERTY COMPILE_DEFINITIONS
        ${prefix}_IN_BUILD_TREE=${in_build_tree})
    add_dependencies(${loader_target} ${target})
endfunction()
