# Runs at install time, after tarlic_registry is set to the registry file of the sources.
if(EXISTS "${tarlic_registry}")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    set(tarlic_etc "/etc/tarlic")
  else()
    set(tarlic_etc "${CMAKE_INSTALL_PREFIX}/etc/tarlic")
  endif()
  file(INSTALL "${tarlic_registry}" DESTINATION "${tarlic_etc}")
endif()
