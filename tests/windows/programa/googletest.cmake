# GoogleTest for the Windows build, from the sources Debian's googletest package installs, built
# with the cross compiler beside the tests. Its own code is not held to this build's -Werror.
set(TMK_FONTES_GOOGLETEST /usr/src/googletest)
if(NOT EXISTS ${TMK_FONTES_GOOGLETEST}/CMakeLists.txt)
  message(FATAL_ERROR "Fontes do GoogleTest não encontradas em ${TMK_FONTES_GOOGLETEST} "
                      "(pacote googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TMK_FONTES_GOOGLETEST} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(alvo gtest gmock)
  target_compile_options(${alvo} PRIVATE -Wno-error)
  # Recent GoogleTest names them so itself.
  if(NOT TARGET GTest::${alvo})
    add_library(GTest::${alvo} ALIAS ${alvo})
  endif()
endforeach()
