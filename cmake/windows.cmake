# The Windows executable: a self-contained .exe with its version resource and manifest, the
# users' zip, and the end-to-end tests that run it under Wine.

if(MINGW)
  # Users get one .exe; it must not need the MinGW runtime DLLs on their machine.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Two builds of one commit give the same bytes: no link time in the header and no folder of
  # the build machine in the code.
  add_link_options(-Wl,--no-insert-timestamp)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
endif()

# The version resource and the manifest, compiled by windres into the .exe (src/CMakeLists.txt).
enable_language(RC)
set(VMC_WINDOWS_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/vantorm-map-compiler.manifest)
set(VMC_WINDOWS_RESOURCES ${PROJECT_BINARY_DIR}/packaging/vantorm-map-compiler.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vantorm-map-compiler.rc.in
  ${VMC_WINDOWS_RESOURCES} @ONLY)

# Included before the targets exist, so the .exe is named through a generator expression.
install(PROGRAMS $<TARGET_FILE:vantorm-map-compiler> DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
  ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
# CR LF, so that Notepad of older Windows shows the lines apart.
configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_BINARY_DIR}/packaging/CHANGELOG.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
  ${PROJECT_BINARY_DIR}/packaging/CHANGELOG.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_VENDOR "Vantorm")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# Fixed times and order of the zip's entries, then its checksum beside it.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/finish_package.cmake)
include(CPack)

option(VMC_BUILD_WINE_TESTS "Build the end-to-end tests that run the .exe under Wine" OFF)
if(VMC_BUILD_WINE_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
