# Shared compile settings and the two helpers every folder uses.

set(MORVEX_WARNINGS -Wall -Wextra -Wpedantic)
if(MORVEX_WERROR)
    list(APPEND MORVEX_WARNINGS -Werror)
endif()

if(MORVEX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# A library may link only libraries declared before it in MORVEX_LIBRARIES: those are the
# targets that exist by the time its folder is added. Every library is recorded in order, for
# what links them all (the program, the benchmarks).
function(morvex_check_deps name)
    foreach(dep IN LISTS ARGN)
        if(dep MATCHES "^morvex_" AND NOT TARGET ${dep})
            message(FATAL_ERROR "${name} links ${dep}, which is not declared below it in MORVEX_LIBRARIES")
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY MORVEX_LIBRARY_TARGETS ${name})
endfunction()

# morvex_library(<target> [SUBDIRS dir...] [EXCLUDE file...] [DEPS target...])
# Builds every .cpp of the calling folder (and the named sub-folders) into one static library,
# but for the files named in EXCLUDE (those of the folder's modules).
function(morvex_library name)
    cmake_parse_arguments(ARG "" "" "SUBDIRS;EXCLUDE;DEPS" ${ARGN})
    morvex_check_deps(${name} ${ARG_DEPS})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(sub IN LISTS ARG_SUBDIRS)
        file(GLOB subsources CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
        list(APPEND sources ${subsources})
    endforeach()
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${MORVEX_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# morvex_interface(<target> [DEPS target...])
# A folder of interface headers only (no sources, no Q_OBJECT): a header-only library.
function(morvex_interface name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    morvex_check_deps(${name} ${ARG_DEPS})
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
endfunction()

# morvex_test(<folder> [DEPS target...] [ENV var=value...])
# One GoogleTest executable per folder of tests/, run by CTest as one test.
function(morvex_test folder)
    cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
    string(TOLOWER ${folder} lower)
    set(target test_${lower})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${MORVEX_WARNINGS})
    target_link_libraries(${target} PRIVATE morvex_test_main ${ARG_DEPS})
    add_dependencies(${target} morvex_modules)
    add_test(NAME ${folder} COMMAND ${target})
    set_tests_properties(${folder} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORVEX_TEST_MODE=1;MORVEX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;${ARG_ENV}"
        TIMEOUT 600)
endfunction()

# Static libraries linked into a module are built position independent, with all they link.
function(morvex_position_independent target)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
        return()
    endif()
    get_target_property(done ${target} POSITION_INDEPENDENT_CODE)
    if(done)
        return()
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        if(link MATCHES "^morvex_" AND TARGET ${link})
            morvex_position_independent(${link})
        endif()
    endforeach()
endfunction()

# morvex_module(<target> FILE <file name> SOURCES file... DEPS target...)
# A part loaded when first used (LoadableModule), so that the libraries behind it cost nothing
# at launch: a shared module named FILE in MORVEX_MODULE_DIR, beside the program. Everything
# that may load modules depends on morvex_modules.
function(morvex_module name)
    cmake_parse_arguments(ARG "" "FILE" "SOURCES;DEPS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${MORVEX_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    # Only the module's own entry points are exported, not the libraries linked into it.
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_FILE}
        LIBRARY_OUTPUT_DIRECTORY ${MORVEX_MODULE_DIR})
    foreach(dep IN LISTS ARG_DEPS)
        if(dep MATCHES "^morvex_" AND TARGET ${dep})
            morvex_position_independent(${dep})
        endif()
    endforeach()
    if(NOT TARGET morvex_modules)
        add_custom_target(morvex_modules)
    endif()
    add_dependencies(morvex_modules ${name})
endfunction()
