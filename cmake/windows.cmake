# The Windows executable: a self-contained .exe, the users' zip, and the end-to-end tests that
# run it under Wine.

if(MINGW)
  # Users get one .exe; it must not need the MinGW runtime DLLs on their machine.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Included before the targets exist, so the .exe is named through a generator expression.
install(PROGRAMS $<TARGET_FILE:vantorm-map-compiler> DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
  ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vantorm-map-compiler)
set(CPACK_PACKAGE_FILE_NAME vantorm-map-compiler-win64)
set(CPACK_PACKAGE_VENDOR "Vantorm")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Compiles Quake III Arena maps for the Vantorm modification")
include(CPack)

option(VMC_BUILD_WINE_TESTS "Build the end-to-end tests that run the .exe under Wine" OFF)
if(VMC_BUILD_WINE_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
