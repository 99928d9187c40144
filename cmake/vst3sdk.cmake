# Brings in the VST3 SDK and VSTGUI from the unpacked source in the cache folder.
# Only what the plug-in, its tests and the validator need is built (EXCLUDE_FROM_ALL).
# The MinGW cross build uses a patched copy of the tree (tools/deps/vst3sdk-mingw.sh)
# and the settings in cmake/mingw.cmake.

if(MINGW)
  set(sdk_default "${CMAKE_SOURCE_DIR}/.cache/vst3sdk-mingw")
else()
  set(sdk_default "${CMAKE_SOURCE_DIR}/.cache/vst3sdk")
endif()
set(CADORA_SDK_DIR "${sdk_default}" CACHE PATH "Unpacked VST3 SDK source")
if(NOT EXISTS "${CADORA_SDK_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "VST3 SDK not found in ${CADORA_SDK_DIR}: run ./dev, which fetches it")
endif()

set(SMTG_ENABLE_VST3_PLUGIN_EXAMPLES OFF CACHE BOOL "" FORCE)
# The hosting examples give the editor tests the SDK's editorhost (built on request only).
set(SMTG_ENABLE_VST3_HOSTING_EXAMPLES ON CACHE BOOL "" FORCE)
set(SMTG_CREATE_PLUGIN_LINK OFF CACHE BOOL "" FORCE)
set(SMTG_RUN_VST_VALIDATOR OFF CACHE BOOL "" FORCE)
set(SMTG_ENABLE_VSTGUI_SUPPORT ON CACHE BOOL "" FORCE)

if(MINGW)
  include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
  cadora_mingw_before_sdk()
endif()

add_subdirectory("${CADORA_SDK_DIR}" "${CMAKE_BINARY_DIR}/vst3sdk" EXCLUDE_FROM_ALL)
smtg_enable_vst3_sdk()

# The SDK's libraries are built as unity builds: their sources include the same large
# headers over and over, and compiled in batches they take about 40 % less CPU time (GCC,
# Linux; the SDK's own programs, whose sources clash when merged, stay as they are).
option(CADORA_SDK_UNITY "Build the SDK's libraries as unity builds" ON)

# The SDK's headers are system headers to our code: our warnings (and -Werror) are about
# our own code, not about what its headers do. Its libraries are unity builds (above).
function(cadora_mark_system_targets dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY")
      set_property(TARGET ${target} PROPERTY SYSTEM ON)
      if(CADORA_SDK_UNITY AND type STREQUAL "STATIC_LIBRARY")
        set_property(TARGET ${target} PROPERTY UNITY_BUILD ON)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cadora_mark_system_targets("${subdir}")
  endforeach()
endfunction()
cadora_mark_system_targets("${CADORA_SDK_DIR}")
# A unity batch is linked as one object, so a file must stay out of the batches when
# another definition of its symbols may be linked beside it: the module initialisers'
# defaults (a module may define its own, as the test fixture does), the two files that
# both the sdk and sdk_hosting libraries compile, and the file reader, which on Windows
# needs the string converter of a library linked before it.
set_source_files_properties(
  "${CADORA_SDK_DIR}/public.sdk/source/main/moduleinit.cpp"
  "${CADORA_SDK_DIR}/public.sdk/source/common/readfile.cpp"
  "${CADORA_SDK_DIR}/public.sdk/source/vst/utility/stringconvert.cpp"
  "${CADORA_SDK_DIR}/public.sdk/source/vst/vstinitiids.cpp"
  DIRECTORY "${CADORA_SDK_DIR}/public.sdk" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# VSTGUI's own CMake adds full debug information on Linux, which the stripped bundle
# drops again: about a tenth of its compile time. The sanitizer builds keep their line
# tables (cmake/checks.cmake).
if(NOT WIN32 AND CADORA_SANITIZE STREQUAL "")
  target_compile_options(vstgui PRIVATE -g0)
endif()

# VSTGUIEditor registers module initialisers, whose registry this SDK build leaves out of
# its libraries; the plug-in's own entry points bring the toolkit up, so the registry is
# only linked, with the module handle it reads.
add_library(cadora_moduleglue STATIC
  "${CADORA_SDK_DIR}/public.sdk/source/main/moduleinit.cpp"
  "${CMAKE_SOURCE_DIR}/plugin/modulehandle.cpp")
target_link_libraries(cadora_moduleglue PUBLIC base)

# The editor's glue to the SDK: VSTGUIEditor is the one file of the SDK's VSTGUI support
# library the plug-in uses. That library also carries VST3Editor, which brings VSTGUI's
# UI-description library along: some 70 large files compiled in every build tree, and
# nothing here uses them.
add_library(cadora_vstgui STATIC "${CADORA_SDK_DIR}/public.sdk/source/vst/vstguieditor.cpp")
target_link_libraries(cadora_vstgui PUBLIC sdk vstgui cadora_moduleglue)
target_include_directories(cadora_vstgui SYSTEM PUBLIC "${CADORA_SDK_DIR}/vstgui4")
target_compile_definitions(cadora_vstgui PUBLIC VSTGUI_ENABLE_DEPRECATED_METHODS=1)
set_property(TARGET cadora_vstgui PROPERTY SYSTEM ON)

if(MINGW)
  cadora_mingw_after_sdk()
endif()
