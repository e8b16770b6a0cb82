# Fails when a file includes what its layer may not see. Run by CTest: cmake -DSOURCE_DIR=... -P LayerRules.cmake
#
# Each rule: the files it covers (a glob below the source folder), the includes they may not have (a regex
# over an include line), and why.
set(rules
  "app/* => [<\"](SDL[^>\"]*|curl/[^>\"]*|httplib\\.h)[>\"] => the app sees the platform's API and the JSON type only"
  "server/game/* => [<\"](httplib\\.h|sqlite3\\.h|libpq-fe\\.h|server/http/[^>\"]*|server/store/[^>\"]*)[>\"] => the game rules see neither HTTP nor SQL"
  "records/* => \"(app|server|platform)/[^\"]*\" => the records build on nothing of the app, the server or the platform"
  "app/scripts/shell/* => \"app/scripts/(lobby|table|side)/[^\"]*\" => the shell serves every screen folder and includes none"
  "app/scripts/lobby/* => \"app/scripts/(table|side)/[^\"]*\" => a screen folder includes no other screen folder"
  "app/scripts/table/* => \"app/scripts/(lobby|side)/[^\"]*\" => a screen folder includes no other screen folder"
  "app/scripts/side/* => \"app/scripts/(lobby|table)/[^\"]*\" => a screen folder includes no other screen folder"
)

set(broken 0)
foreach(rule IN LISTS rules)
  string(REPLACE " => " ";" parts "${rule}")
  list(GET parts 0 files)
  list(GET parts 1 forbidden)
  list(GET parts 2 reason)
  file(GLOB_RECURSE covered RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${files}.h" "${SOURCE_DIR}/${files}.cpp")
  foreach(path IN LISTS covered)
    file(STRINGS "${SOURCE_DIR}/${path}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "${forbidden}")
        message("${path}: ${line}  (${reason})")
        math(EXPR broken "${broken} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break a layer rule")
endif()
