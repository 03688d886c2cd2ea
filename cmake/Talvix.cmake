# Shared build functions: every library, plug-in, program, test, benchmark and fuzz
# target is declared through one of these, so flags and conventions live in one place.

set(TALVIX_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")
set(TALVIX_SERVER_HOST "lk.talvix.ru" CACHE STRING "Host name of the maker's server in the default server address")

if(TALVIX_FUZZ)
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -g -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

# Writes a generated file only when its content changed, so a new configure run leaves
# everything built from it up to date.
function(talvix_write_if_changed path content)
    file(CONFIGURE OUTPUT "${path}" CONTENT "${content}" @ONLY)
endfunction()

# Adds the folder itself when it has a CMakeLists.txt, otherwise each sub-folder that has one.
function(talvix_add_subdirectories dir)
    if(ARGN)
        message(FATAL_ERROR "talvix_add_subdirectories: unknown arguments: ${ARGN}")
    endif()
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    if(EXISTS "${path}/CMakeLists.txt")
        add_subdirectory(${dir})
        return()
    endif()
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${path}" "${path}/*")
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY "${path}/${child}")
            talvix_add_subdirectories(${dir}/${child})
        endif()
    endforeach()
endfunction()

# Stops the configuration when a talvix_* call holds an argument its function does not
# know, so a misspelt keyword never silently drops sources or libraries.
macro(_talvix_refuse_unknown_arguments function)
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${function}: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
    endif()
endmacro()

function(_talvix_warnings target)
    if(NOT TALVIX_FUZZ)
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
endfunction()

# talvix_include_root(<target> <scope>): gives the target an include root of its own that
# holds only the current folder, under the folder's name, so its headers are included as
# "util/Conversions.h", "log/Log.h" and so on, and a header of another library is found
# only by a target that links that library.
function(talvix_include_root target scope)
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(root "${CMAKE_BINARY_DIR}/include/${target}")
    file(MAKE_DIRECTORY "${root}")
    if(NOT IS_SYMLINK "${root}/${folder}")
        file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} "${root}")
endfunction()

# talvix_library(<name> SOURCES ... [LIBS ...])
# A static library with its own include root (talvix_include_root); what it links is
# public, as its headers use what they include.
function(talvix_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_library)
    add_library(${name} STATIC ${ARG_SOURCES})
    talvix_include_root(${name} PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    _talvix_warnings(${name})
endfunction()

# Everything of the program folder (the programs and the plug-ins of bin/modules, with what
# they depend on): what scripts/run.sh builds, without the tests and benchmarks.
add_custom_target(talvix_programs)

# talvix_program(<name> SOURCES ... [LIBS ...])
function(talvix_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_program)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
    _talvix_warnings(${name})
    add_dependencies(talvix_programs ${name})
endfunction()

# talvix_tool(<name> SOURCES ... [LIBS ...]): a program the build itself runs (to make
# files of the program folder); written to buildtools/, never shipped.
function(talvix_tool name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_tool)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/buildtools")
    _talvix_warnings(${name})
endfunction()

# talvix_plugin(<name> SOURCES ... [LIBS ...] [OUTPUT_DIR <folder>])
# A Qt plug-in (core module or module plug-in), written to bin/modules; tests that need
# plug-ins of their own put them elsewhere with OUTPUT_DIR, so the client never loads them;
# a plug-in declared under tests/ without it stops the configuration.
function(talvix_plugin name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_plugin)
    if(NOT ARG_OUTPUT_DIR AND CMAKE_CURRENT_SOURCE_DIR MATCHES "^${TALVIX_SOURCE_ROOT}/tests(/|$)")
        message(FATAL_ERROR "talvix_plugin(${name}): a test plug-in needs OUTPUT_DIR outside bin/modules")
    endif()
    if(NOT ARG_OUTPUT_DIR)
        set(ARG_OUTPUT_DIR "${CMAKE_BINARY_DIR}/bin/modules")
        add_dependencies(talvix_programs ${name})
    endif()
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # Every plug-in carries its own copies of the base libraries and its own class Module:
    # keep all of it private, so that a plug-in loaded later never binds to (or, through
    # GNU unique symbols such as QStringLiteral data in inline functions, shares) the
    # symbols of one loaded earlier. Only the plug-in exports stay visible.
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}")
    target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
    _talvix_warnings(${name})
endfunction()

# Qt wants an owner-only runtime folder; the offscreen tests share one in the build tree.
set(TALVIX_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/xdg-runtime")
file(MAKE_DIRECTORY "${TALVIX_TEST_RUNTIME_DIR}")
file(CHMOD "${TALVIX_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# talvix_module_plugin(<name> SOURCES ... [LIBS ...] [OUTPUT_DIR <folder>] [NAMESPACE <ns>]
#                      [OWN_MODULE])
# A module plug-in on the plug-in frame. Its folder holds ModuleInfo.h (a constant
# talvix::ModuleInfo kModuleInfo) and its Form (Form.h deriving from talvix::FormFrame, with
# a constructor (QWidget* parent, module::Interface* module)) in the namespace <name> (or
# <ns>), which the build hands over as TALVIX_MODULE_NAMESPACE; the frame's shared Module
# class is compiled into it in that namespace with the plug-in identifier
# "ru.talvix.<name>.ModuleInterface". With OWN_MODULE the plug-in brings its own Module
# (derived from talvix::ModuleFrame, with Q_PLUGIN_METADATA(IID TALVIX_MODULE_IID)) instead.
function(talvix_module_plugin name)
    cmake_parse_arguments(ARG "OWN_MODULE" "OUTPUT_DIR;NAMESPACE" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_module_plugin)
    set(sources ${ARG_SOURCES})
    if(NOT ARG_OWN_MODULE)
        list(APPEND sources
            "${TALVIX_SOURCE_ROOT}/frame/plugin/Module.h"
            "${TALVIX_SOURCE_ROOT}/frame/plugin/Module.cpp")
    endif()
    set(output_args)
    if(ARG_OUTPUT_DIR)
        set(output_args OUTPUT_DIR "${ARG_OUTPUT_DIR}")
    endif()
    talvix_plugin(${name} SOURCES ${sources} LIBS talvix_frame ${ARG_LIBS} ${output_args})
    # Inline members of Qt's exported classes keep default visibility even under
    # VISIBILITY_INLINES_HIDDEN; a module plug-in exports the two plug-in entry points only.
    set(exports "${CMAKE_BINARY_DIR}/module_plugin_exports.map")
    talvix_write_if_changed("${exports}" "{\n  global: qt_plugin_instance; qt_plugin_query_metadata;\n  local: *;\n};\n")
    target_link_options(${name} PRIVATE "LINKER:--version-script=${exports}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${exports}")
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT ARG_NAMESPACE)
        set(ARG_NAMESPACE ${name})
    endif()
    target_compile_definitions(${name} PRIVATE
        TALVIX_MODULE_NAMESPACE=${ARG_NAMESPACE}
        TALVIX_MODULE_NAME="${name}"
        TALVIX_MODULE_IID="ru.talvix.${name}.ModuleInterface")
endfunction()

# talvix_test(<name> SOURCES ... [LIBS ...] [ENVIRONMENT ...])
# A Qt Test program run by ctest, offscreen, with the Russian translation the users see.
function(talvix_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_test)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        TALVIX_SOURCE_DIR="${TALVIX_SOURCE_ROOT}"
        TALVIX_BINARY_DIR="${CMAKE_BINARY_DIR}"
        TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    _talvix_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_RUNTIME_DIR=${TALVIX_TEST_RUNTIME_DIR};${ARG_ENVIRONMENT}")
endfunction()

# talvix_plugin_test(<name> SOURCES ... PLUGINS <plug-in> ... [CORE_MODULES <module> ...]
#                    [LIBS ...] [ENVIRONMENT ...])
# A test of module plug-ins: a talvix_test linked with the frame and the test kit, built
# after its plug-ins, the core modules it loads (base_session always; base_transport and
# others as named), the recording table export and the program's translation. The folder
# of its first plug-in is TALVIX_TEST_PLUGIN_DIR, for testkit/PluginHost.h's pluginPath().
function(talvix_plugin_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PLUGINS;CORE_MODULES;LIBS;ENVIRONMENT" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_plugin_test)
    if(NOT ARG_PLUGINS)
        message(FATAL_ERROR "talvix_plugin_test(${name}): PLUGINS names no plug-in")
    endif()
    talvix_test(${name} SOURCES ${ARG_SOURCES}
        LIBS talvix_frame talvix_testkit Qt5::Widgets ${ARG_LIBS}
        ENVIRONMENT ${ARG_ENVIRONMENT})
    list(GET ARG_PLUGINS 0 first_plugin)
    target_compile_definitions(${name} PRIVATE TALVIX_TEST_PLUGIN_DIR="$<TARGET_FILE_DIR:${first_plugin}>")
    set(core_modules base_session ${ARG_CORE_MODULES})
    list(REMOVE_DUPLICATES core_modules)
    add_dependencies(${name} ${ARG_PLUGINS} ${core_modules} test_tableexport talvix_program_translations)
endfunction()

# talvix_bench(<name> SOURCES ... [LIBS ...] [SIDES]): a benchmark program, built, not run
# by ctest: a Google Benchmark program, or with SIDES one on bench/kit's SideBench, which
# measures each side in a process of its own and prints the lines bench/run.sh collects.
function(talvix_bench name)
    cmake_parse_arguments(ARG "SIDES" "" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_bench)
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_SIDES)
        target_link_libraries(${name} PRIVATE talvix_benchkit ${ARG_LIBS})
    else()
        find_package(benchmark REQUIRED)
        target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    _talvix_warnings(${name})
endfunction()

# talvix_fuzz(<name> SOURCES ... [LIBS ...] CORPUS <folder>): a libFuzzer target with its seed corpus.
function(talvix_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    _talvix_refuse_unknown_arguments(talvix_fuzz)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    file(APPEND "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "${name} ${ARG_CORPUS}\n")
endfunction()

# The icon theme whose pictures the client's built-in resource holds (Debian's
# oxygen-icon-theme, installed by scripts/install-deps.sh).
set(TALVIX_ICON_THEME_DIR "/usr/share/icons/oxygen/base" CACHE PATH "Folder of the icon theme's size folders")
set(_talvix_icon_sizes_32 32x32 48x48 64x64 128x128)
set(_talvix_icon_sizes_96 128x128 256x256 64x64 48x48)

# talvix_icon_resource(<table> <qrc>): writes a resource list that maps each name of the
# table to the theme's picture, as "png/32/<name>.png" and, for names marked "large", also
# "png/96/<name>.png"; a name with a folder is taken as its path under "png/". Each picture
# comes from the first size folder of the theme that has it.
# A picture the theme lacks stops the configure step with the name and the package to install.
function(talvix_icon_resource table qrc)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
    file(STRINGS "${table}" lines REGEX "^[^#]")
    set(body "<RCC><qresource prefix=\"/\">\n")
    foreach(line ${lines})
        string(REGEX MATCHALL "[^ \t]+" parts "${line}")
        list(GET parts 0 name)
        list(GET parts 1 picture)
        set(slots 32)
        if("large" IN_LIST parts)
            list(APPEND slots 96)
        endif()
        foreach(slot ${slots})
            set(found "")
            foreach(size ${_talvix_icon_sizes_${slot}})
                if(NOT found AND EXISTS "${TALVIX_ICON_THEME_DIR}/${size}/${picture}.png")
                    set(found "${TALVIX_ICON_THEME_DIR}/${size}/${picture}.png")
                endif()
            endforeach()
            if(NOT found)
                message(FATAL_ERROR "Icon '${name}': picture '${picture}' not found in ${TALVIX_ICON_THEME_DIR}; "
                    "install oxygen-icon-theme (scripts/install-deps.sh)")
            endif()
            if(name MATCHES "/")
                set(alias "png/${name}.png")
            else()
                set(alias "png/${slot}/${name}.png")
            endif()
            string(APPEND body "<file alias=\"${alias}\">${found}</file>\n")
        endforeach()
    endforeach()
    string(APPEND body "</qresource></RCC>\n")
    talvix_write_if_changed("${qrc}" "${body}")
endfunction()
