# The Windows build's settings for every program: the resources linked into
# each executable of the tree, its manifest (cmake/windows-manifest.xml; a
# program with a window, target property KAVRI_WINDOW_PROGRAM, gets
# cmake/windows-window-manifest.xml instead, which adds common controls 6 and
# per-monitor DPI awareness), the icon and the version information.
enable_language(RC)
# All programs in one folder, as they are shipped: a test finds the program it
# runs beside itself, and the test runner finds every test program there.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# What each program says of itself in its version information; a program not
# named here is a test program.
set(KAVRI_PRODUCT_NAME "Перенос каталога Kavri 2.x в Kavri 3.x")
set(KAVRI_DESCRIPTION_delmoconv2xto3x "Перенос каталога Kavri 2.x в Kavri 3.x")
set(KAVRI_DESCRIPTION_delmoconv2xto3x-cli "Перенос каталога Kavri 2.x в Kavri 3.x из командной строки")
set(KAVRI_DESCRIPTION_kerbatool "Просмотр, выгрузка, поиск и создание файлов таблиц KerbaDB")
set(KAVRI_ICON ${CMAKE_SOURCE_DIR}/packaging/kavri.ico)

# The resources of one program (cmake/windows-resources.rc.in): the manifest,
# the icon and the version information.
function(kavri_add_resources target manifest)
  set(KAVRI_RC_NAME ${target})
  set(KAVRI_RC_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/${manifest})
  set(KAVRI_RC_ICON ${KAVRI_ICON})
  set(KAVRI_RC_DESCRIPTION "${KAVRI_DESCRIPTION_${target}}")
  if(NOT KAVRI_RC_DESCRIPTION)
    set(KAVRI_RC_DESCRIPTION "Проверка программ Kavri: ${target}")
  endif()
  set(KAVRI_RC_MINOR 0)
  set(KAVRI_RC_PATCH 0)
  if(NOT PROJECT_VERSION_MINOR STREQUAL "")
    set(KAVRI_RC_MINOR ${PROJECT_VERSION_MINOR})
  endif()
  if(NOT PROJECT_VERSION_PATCH STREQUAL "")
    set(KAVRI_RC_PATCH ${PROJECT_VERSION_PATCH})
  endif()
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows-resources.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${KAVRI_RC_MANIFEST} ${KAVRI_ICON})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Call at the end of the top-level file, once every target exists.
function(kavri_add_manifests dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(window ${target} KAVRI_WINDOW_PROGRAM)
    if(type STREQUAL "EXECUTABLE" AND window)
      kavri_add_resources(${target} windows-window-manifest.xml)
    elseif(type STREQUAL "EXECUTABLE")
      kavri_add_resources(${target} windows-manifest.xml)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kavri_add_manifests(${subdir})
  endforeach()
endfunction()
add_compile_options(-Wno-restrict)  # GCC 12 false positives in libstdc++ at -O2 (string concatenation)
