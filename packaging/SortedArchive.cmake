# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): a
# .tar.gz is written again with its entries in the order of their names, owned
# by root, each with the time SOURCE_DATE_EPOCH gives (CPack writes them in
# the order the file system lists them, which differs between machines), and
# compressed without a name or a time; its .sha256 follows. GNU tar and gzip.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set for ${package}")
  endif()
  set(unpacked ${package}.sorting)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND tar -xzf ${package} -C ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE ${unpacked} ${unpacked}/*)
  execute_process(
    COMMAND tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
            --mtime=@$ENV{SOURCE_DATE_EPOCH} -C ${unpacked} -cf - ${top}
    COMMAND gzip -9n
    OUTPUT_FILE ${package}.sorted
    COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${package}.sorted ${package})
  file(REMOVE_RECURSE ${unpacked})
  if(EXISTS ${package}.sha256)
    file(SHA256 ${package} checksum)
    get_filename_component(name ${package} NAME)
    file(WRITE ${package}.sha256 "${checksum}  ${name}\n")
  endif()
endforeach()
