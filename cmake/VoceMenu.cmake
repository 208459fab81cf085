# Run by `cmake --install` (cmake/Install.cmake): writes the desktop entry from app/kyx.desktop.in
# with the full path of the installed Kyx, for the prefix actually installed to (the install-time
# CMAKE_INSTALL_PREFIX, so also `--prefix ~/.local`), so that the menu starts it whether or not
# that prefix's bin is on PATH. Under DESTDIR when set, as every other installed file.
#   KYX_VOCE_MODELLO   the entry's template (its Exec line is "Exec=@KYX_ESEGUI@")
#   KYX_VOCE_BINDIR    the programs' folder, relative to the prefix or absolute
#   KYX_VOCE_DATADIR   the shared data folder, relative to the prefix or absolute

function(kyx_cartella_installata relativa risultato)
  set(cartella "${relativa}")
  if(NOT IS_ABSOLUTE "${cartella}")
    set(cartella "${CMAKE_INSTALL_PREFIX}/${cartella}")
  endif()
  # A relative prefix is taken from the folder the installation runs in.
  cmake_path(ABSOLUTE_PATH cartella NORMALIZE)
  cmake_path(REMOVE_FILENAME cartella)
  set(${risultato} "${cartella}" PARENT_SCOPE)
endfunction()

kyx_cartella_installata("${KYX_VOCE_BINDIR}/" bin)
kyx_cartella_installata("${KYX_VOCE_DATADIR}/applications/" applicazioni)
set(programma "${bin}Kyx")

# The Exec key: a path holding a blank or another reserved character goes in double quotes, with
# '"', '`', '$' and '\' escaped by a backslash inside them; then, as for any string value, each
# backslash is written twice, and '%' twice as it starts a field code.
set(esegui "${programma}")
set(riservati " ;\t;\n;\";';\\;>;<;~;|;&;$;*;?;#;(;);`")
# (';' separates CMake's list items, so it is looked for on its own.)
string(FIND "${programma}" ";" dove)
if(dove EQUAL -1)
  set(da_quotare FALSE)
else()
  set(da_quotare TRUE)
endif()
foreach(c IN LISTS riservati)
  string(FIND "${programma}" "${c}" dove)
  if(NOT dove EQUAL -1)
    set(da_quotare TRUE)
  endif()
endforeach()
if(da_quotare)
  string(REPLACE "\\" "\\\\" esegui "${esegui}")
  string(REPLACE "\"" "\\\"" esegui "${esegui}")
  string(REPLACE "`" "\\`" esegui "${esegui}")
  string(REPLACE "$" "\\$" esegui "${esegui}")
  set(esegui "\"${esegui}\"")
endif()
string(REPLACE "\\" "\\\\" esegui "${esegui}")
string(REPLACE "\n" "\\n" esegui "${esegui}")
string(REPLACE "\t" "\\t" esegui "${esegui}")
string(REPLACE "%" "%%" esegui "${esegui}")

file(READ "${KYX_VOCE_MODELLO}" modello)
string(REPLACE "@KYX_ESEGUI@" "${esegui}" testo "${modello}")
set(voce "$ENV{DESTDIR}${applicazioni}kyx.desktop")
message(STATUS "Installing: ${voce}")
file(WRITE "${voce}" "${testo}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${voce}")
