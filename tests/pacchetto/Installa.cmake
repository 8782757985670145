# Installs the build into a prefix of its own and builds the outside library against it, the
# way an author does. -DBINARIO=<build dir> -DSORGENTE=<library source> -DDESTINAZIONE=<dir>
# -DTIPO=<build type> -DOPZIONI=<compiler flags>
# With -DPREFISSO=<prefix> (and no BINARIO) nothing is installed: the library is built against
# what is already there, the quendra-dev package in /usr say, found by the default search.
file(REMOVE_RECURSE ${DESTINAZIONE})
function(esegui)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${uscita}\n${errori}")
  endif()
endfunction()
if(DEFINED PREFISSO)
  set(ricerca "")
else()
  set(PREFISSO ${DESTINAZIONE}/prefisso)
  set(ricerca -DCMAKE_PREFIX_PATH=${PREFISSO})
  esegui(${CMAKE_COMMAND} --install ${BINARIO} --prefix ${PREFISSO})
endif()
esegui(${CMAKE_COMMAND} -S ${SORGENTE} -B ${DESTINAZIONE}/build ${ricerca}
  -DCMAKE_BUILD_TYPE=${TIPO} "-DCMAKE_CXX_FLAGS=${OPZIONI}")
esegui(${CMAKE_COMMAND} --build ${DESTINAZIONE}/build)
# The package found must be the one meant, not another on the machine.
file(STRINGS ${DESTINAZIONE}/build/CMakeCache.txt trovato REGEX "^Quendra_DIR:")
if(NOT trovato STREQUAL "Quendra_DIR:PATH=${PREFISSO}/lib/cmake/Quendra")
  message(FATAL_ERROR "find_package(Quendra) found ${trovato}, not the package in ${PREFISSO}")
endif()
# What an author gets must stand on the installed include directory alone: no header of the
# package reaches the Firebird client's headers, or a folder of its own by a bare name that
# the author's include path would have to supply.
file(GLOB_RECURSE intestazioni ${PREFISSO}/include/quendra/*.h)
if(NOT intestazioni)
  message(FATAL_ERROR "no header in ${PREFISSO}/include/quendra")
endif()
foreach(intestazione ${intestazioni})
  file(STRINGS ${intestazione} inclusioni REGEX "^#include")
  foreach(riga ${inclusioni})
    if(riga MATCHES "firebird/|ibase\\.h|\"(app|datamodule|db|fb|forms|piattaforma)/")
      message(FATAL_ERROR "${intestazione}: ${riga}")
    endif()
  endforeach()
endforeach()
