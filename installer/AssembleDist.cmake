# cmake -DDIST=... -DSETUP=... -DPROGRAM=... -DNAME=... -DVERSION=... \
#       -DBIN_DIR=... -DSOURCE_DATA=... -P AssembleDist.cmake
# Lays out an installation folder from scratch:
#   setup
#   data/appname.txt      name and version times 100
#   data/<program>        the program, named after the product
#   data/All.dat ...      the export templates (as built, else as shipped)
#   data/*.mkl, samples/  sample files, when the source data folder has any
#   data/ct/*             the school's data files
#   data/C.txt            the data files to place only where missing

file(REMOVE_RECURSE "${DIST}")
file(MAKE_DIRECTORY "${DIST}/data/ct")
file(COPY "${SETUP}" DESTINATION "${DIST}")
file(WRITE "${DIST}/data/appname.txt" "${NAME}\n${VERSION}\n")
file(COPY_FILE "${PROGRAM}" "${DIST}/data/${NAME}")

foreach(template All.dat class.dat teacher.dat)
  if(EXISTS "${BIN_DIR}/${template}")
    file(COPY "${BIN_DIR}/${template}" DESTINATION "${DIST}/data")
  elseif(EXISTS "${SOURCE_DATA}/${template}")
    file(COPY "${SOURCE_DATA}/${template}" DESTINATION "${DIST}/data")
  else()
    message(STATUS "dist: no template ${template} yet")
  endif()
endforeach()

file(GLOB samples "${SOURCE_DATA}/*.mkl" "${SOURCE_DATA}/*.xls")
if(samples)
  file(COPY ${samples} DESTINATION "${DIST}/data")
endif()
if(IS_DIRECTORY "${SOURCE_DATA}/samples")
  file(COPY "${SOURCE_DATA}/samples" DESTINATION "${DIST}/data")
endif()

# The shipped school, never the one edited beside the built program.
set(listed "")
foreach(name ks.dat kmgh.dat kb.dat prec.dat pyrec.dat sjj.dat set.ini mm.dat)
  if(EXISTS "${SOURCE_DATA}/${name}")
    file(COPY "${SOURCE_DATA}/${name}" DESTINATION "${DIST}/data/ct")
    string(APPEND listed "${name}\n")
  else()
    message(STATUS "dist: no data file ${name} yet")
  endif()
endforeach()
file(WRITE "${DIST}/data/C.txt" "${listed}")
