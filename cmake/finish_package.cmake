# Run by CPack on each package it made, before it is copied to the package folder: one order,
# fixed times and no owner for the zip's entries, so that a rebuild of the same sources gives the
# same bytes; then the package's SHA-256 beside where it lands, as sha256sum writes it.
find_program(VMC_STRIP_NONDETERMINISM strip-nondeterminism REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${VMC_STRIP_NONDETERMINISM} --type zip ${package}
    COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(name ${package} NAME)
  file(SHA256 ${package} hash)
  file(WRITE ${CPACK_PACKAGE_DIRECTORY}/${name}.sha256 "${hash}  ${name}\n")
endforeach()
