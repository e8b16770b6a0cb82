# Build settings shared by the app and the server's default configuration.
# Secrets live here as cache values, never in the code; override them with -D at configure time.
set(TARROWIND_VERSION 217 CACHE STRING "Client version number")
set(TARROWIND_BASE_URL "http://127.0.0.1:8421/tarrowind" CACHE STRING "Game server base URL (path ends in /tarrowind)")
set(TARROWIND_REQUEST_KEY "K7TRW2QM9XB4ZP1" CACHE STRING "Shared request key: 15 upper-case letters and digits")
set(TARROWIND_PASSWORD_SALT "S4LTW9Q2ZKX" CACHE STRING "Password digest salt: 11 capital letters and digits")
set(TARROWIND_APP_ID "com.tarrowind.game" CACHE STRING "App package identifier (sent as appBundle)")
set(TARROWIND_STORE_ID "100217" CACHE STRING "App store id for the rate pop-up")
set(TARROWIND_PUSH_SENDER "424242424242" CACHE STRING "Push sender project number")
set(TARROWIND_WEBSITE_URL "https://tarrowind.example/" CACHE STRING "Product website")
set(TARROWIND_EULA_URL "https://tarrowind.example/eula.html" CACHE STRING "Licence-agreement page")
set(TARROWIND_HISTORY_URL "http://127.0.0.1:8421/tarrowind/GetHistory.php" CACHE STRING "Game-history page")
set(TARROWIND_DEV_PLAYER1 "00000000000000000000000000000001" CACHE STRING "Desktop developer shortcut: first player id")
set(TARROWIND_DEV_PLAYER2 "00000000000000000000000000000002" CACHE STRING "Desktop developer shortcut: second player id")
set(TARROWIND_DEV_LABEL1 "Developer" CACHE STRING "Desktop developer shortcut: first button's label")

set(TARROWIND_MAKER_NAME "Halvermoss" CACHE STRING "About screen: the maker's name")
set(TARROWIND_PRODUCT_NAME "Tarrowind" CACHE STRING "About screen: the product's name")
set(TARROWIND_COPYRIGHT "Copyright (c) Halvermoss.  All rights reserved." CACHE STRING "About screen: the copyright line")
set(TARROWIND_SUPPORT_EMAIL "support@tarrowind.example" CACHE STRING "About screen: the support e-mail address")
set(TARROWIND_CREDIT_CHIPS "Poker chip artwork by the Tarrowind picture studio (https://tarrowind.example/art), used under the Creative Commons Attribution 3.0 licence." CACHE STRING "About screen: credit of the chip artwork")
set(TARROWIND_CREDIT_ICONS "Icons from the Tarrowind icon pack by the Tarrowind picture studio (https://tarrowind.example/icons)." CACHE STRING "About screen: credit of the icons")
set(TARROWIND_CREDIT_BUTTONS "Button artwork by the Tarrowind picture studio (https://tarrowind.example/buttons)." CACHE STRING "About screen: credit of the button artwork")

# Where the installed app finds its pictures, relative to itself, so the install can be moved.
file(RELATIVE_PATH TARROWIND_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tarrowind)

set(TARROWIND_GENERATED ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${TARROWIND_GENERATED}/BuildSettings.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/tarrowind-server.conf.example.in ${CMAKE_BINARY_DIR}/tarrowind-server.conf.example @ONLY)

# The five built-in rules texts: one data file, compiled into the app and read as it stands by the server's tests.
file(READ ${CMAKE_SOURCE_DIR}/data/builtin_scoring_rules.json TARROWIND_BUILTIN_RULES_JSON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/builtin_scoring_rules.json)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuiltinScoringRulesText.h.in ${TARROWIND_GENERATED}/BuiltinScoringRulesText.h @ONLY)
