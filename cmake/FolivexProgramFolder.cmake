# The build tree holds a complete program folder: programs, shared libraries,
# plug-ins and the shipped data all land in build/folivex, so a built program
# runs in place. Test programs go to build/tests and name their program folder
# through FOLIVEX_HOME.
set(FOLIVEX_PROGRAM_FOLDER ${CMAKE_BINARY_DIR}/folivex)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${FOLIVEX_PROGRAM_FOLDER})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${FOLIVEX_PROGRAM_FOLDER})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Programs find the shared libraries beside them wherever the folder is moved.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN")
# The marker makes the built program folder run in place: the user's files
# (settings, databases, logs) stay in it, where an installed program keeps
# them in the user's folders. It is never installed.
file(WRITE ${FOLIVEX_PROGRAM_FOLDER}/folivex-in-place "")
