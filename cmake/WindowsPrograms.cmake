# The Windows build's settings for every program: the manifest resource
# (cmake/windows-manifest.xml) linked into each executable of the tree; a
# program with a window (target property KAVRI_WINDOW_PROGRAM) gets
# cmake/windows-window-manifest.xml instead, which adds common controls 6.
enable_language(RC)
# All programs in one folder, as they are shipped: a test finds the program it
# runs beside itself, and the test runner finds every test program there.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
set(KAVRI_MANIFEST_RC ${CMAKE_BINARY_DIR}/windows-manifest.rc)
# 1 is the program's own manifest, 24 the resource type of manifests.
file(WRITE ${KAVRI_MANIFEST_RC} "1 24 \"${CMAKE_SOURCE_DIR}/cmake/windows-manifest.xml\"\n")
set_property(SOURCE ${KAVRI_MANIFEST_RC} APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/windows-manifest.xml)
set(KAVRI_WINDOW_MANIFEST_RC ${CMAKE_BINARY_DIR}/windows-window-manifest.rc)
file(WRITE ${KAVRI_WINDOW_MANIFEST_RC} "1 24 \"${CMAKE_SOURCE_DIR}/cmake/windows-window-manifest.xml\"\n")
set_property(SOURCE ${KAVRI_WINDOW_MANIFEST_RC} APPEND PROPERTY OBJECT_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/windows-window-manifest.xml)

# Call at the end of the top-level file, once every target exists.
function(kavri_add_manifests dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(window ${target} KAVRI_WINDOW_PROGRAM)
    if(type STREQUAL "EXECUTABLE" AND window)
      target_sources(${target} PRIVATE ${KAVRI_WINDOW_MANIFEST_RC})
    elseif(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${KAVRI_MANIFEST_RC})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kavri_add_manifests(${subdir})
  endforeach()
endfunction()
add_compile_options(-Wno-restrict)  # GCC 12 false positives in libstdc++ at -O2 (string concatenation)
