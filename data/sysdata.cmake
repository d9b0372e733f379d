# The system data files "Magazine.fvs" (journals and their impact factors) and
# "MeSH.fvs" (subject headings), made at build time from the SQL scripts in
# sysdata/ into the program folder.
find_program(FOLIVEX_SQLITE3_PROGRAM sqlite3 REQUIRED)

set(_sysdata_outputs)
foreach(_name Magazine MeSH)
  set(_script ${CMAKE_CURRENT_LIST_DIR}/sysdata/${_name}.sql)
  set(_output ${FOLIVEX_PROGRAM_FOLDER}/${_name}.fvs)
  add_custom_command(OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} -DSQLITE3=${FOLIVEX_SQLITE3_PROGRAM} -DSCRIPT=${_script} -DOUTPUT=${_output}
            -P ${CMAKE_CURRENT_LIST_DIR}/sysdata/MakeDataFile.cmake
    DEPENDS ${_script} ${CMAKE_CURRENT_LIST_DIR}/sysdata/MakeDataFile.cmake
    COMMENT "Making ${_name}.fvs"
    VERBATIM)
  list(APPEND _sysdata_outputs ${_output})
endforeach()
add_custom_target(folivex_sysdata ALL DEPENDS ${_sysdata_outputs})

# The engine's and the core's tests read the built data files and Template.xml.
foreach(_tests folio_tests core_tests)
  if(TARGET ${_tests})
    add_dependencies(${_tests} folivex_sysdata folivex_data)
  endif()
endforeach()
