# Include trees that let the compiler enforce the layering of the libraries.
#
# Includes are written from the top of the source tree ("velumi_api_package/Api.h"). Were the source
# tree itself a library's include directory, everything that links the library would see every header
# of every library. Instead each library gets two trees in the build folder:
#   include/<target>/<folder>/<header>   links to its public headers: the library's PUBLIC include
#                                        directory, all that the targets linking it see;
#   include/<target>-internal/<folder>   a link to the library's whole folder: PRIVATE, for its own
#                                        sources;
# and the INTERFACE target <target>_internals (the library plus its internal tree) for the tests and
# benchmarks that drive its private parts.
#
#   velumi_library_headers(<target> FOLDER <folder below the source root>
#                          PUBLIC_HEADERS <headers, relative to the folder>...)
#
# A public header may include only public headers (of its own library or of the libraries the target
# links PUBLIC); tests/layering checks that private headers stay out of reach.
function(velumi_library_headers target)
    cmake_parse_arguments(ARG "" "FOLDER" "PUBLIC_HEADERS" ${ARGN})
    set(public_tree ${CMAKE_BINARY_DIR}/include/${target})
    set(internal_tree ${CMAKE_BINARY_DIR}/include/${target}-internal)
    file(REMOVE_RECURSE ${public_tree} ${internal_tree})
    velumi_export_headers(${target} FOLDER ${ARG_FOLDER} HEADERS ${ARG_PUBLIC_HEADERS})
    set(link ${internal_tree}/${ARG_FOLDER})
    get_filename_component(link_dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${ARG_FOLDER} ${link} SYMBOLIC)

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${public_tree})
    else()
        target_include_directories(${target} PUBLIC ${public_tree} PRIVATE ${internal_tree})
    endif()
    add_library(${target}_internals INTERFACE)
    target_include_directories(${target}_internals INTERFACE ${internal_tree})
    target_link_libraries(${target}_internals INTERFACE ${target})
endfunction()

# Adds headers to <target>'s public tree: its own (velumi_library_headers does), or headers of a
# library below, for a library that links that one PRIVATE while its own public headers name some of
# its types (plain value types, whose headers include nothing of that library's layer that the
# target's users must not see):
#
#   velumi_export_headers(<target> FOLDER <folder below the source root> HEADERS <headers>...)
#
# Call it after velumi_library_headers(<target> ...).
function(velumi_export_headers target)
    cmake_parse_arguments(ARG "" "FOLDER" "HEADERS" ${ARGN})
    set(public_tree ${CMAKE_BINARY_DIR}/include/${target})
    foreach(header IN LISTS ARG_HEADERS)
        set(source ${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/${header})
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "${target}: public header ${ARG_FOLDER}/${header} does not exist")
        endif()
        set(link ${public_tree}/${ARG_FOLDER}/${header})
        get_filename_component(link_dir ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${link_dir})
        file(CREATE_LINK ${source} ${link} SYMBOLIC)
    endforeach()
endfunction()
