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

# morvex_library(<target> [SUBDIRS dir...] [DEPS target...])
# Builds every .cpp of the calling folder (and the named sub-folders) into one static library.
function(morvex_library name)
    cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
    morvex_check_deps(${name} ${ARG_DEPS})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(sub IN LISTS ARG_SUBDIRS)
        file(GLOB subsources CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
        list(APPEND sources ${subsources})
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
    add_test(NAME ${folder} COMMAND ${target})
    set_tests_properties(${folder} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORVEX_TEST_MODE=1;MORVEX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;${ARG_ENV}"
        TIMEOUT 600)
endfunction()
