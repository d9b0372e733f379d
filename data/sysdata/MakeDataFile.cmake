# Makes one system data file from its SQL script:
#   cmake -DSQLITE3=<sqlite3> -DSCRIPT=<file.sql> -DOUTPUT=<file.fvs> -P MakeDataFile.cmake
# The file is built beside its target and renamed into place, so an
# interrupted build never leaves a half-filled data file in the program folder.
foreach(var SQLITE3 SCRIPT OUTPUT)
  if(NOT ${var})
    message(FATAL_ERROR "MakeDataFile: ${var} is not set")
  endif()
endforeach()

set(_partial "${OUTPUT}.partial")
file(REMOVE "${_partial}")
execute_process(
  COMMAND "${SQLITE3}" -bail "${_partial}"
  INPUT_FILE "${SCRIPT}"
  RESULT_VARIABLE _result
  ERROR_VARIABLE _error)
if(NOT _result EQUAL 0)
  file(REMOVE "${_partial}")
  message(FATAL_ERROR "MakeDataFile: ${SCRIPT} failed: ${_error}")
endif()
file(RENAME "${_partial}" "${OUTPUT}")
