# The seed database: built from resources/schema.sql, encrypted under the
# database key of resources/settings.json (or PAVO_DATABASE_KEY at build time),
# and laid into the bundle as PVADatabase.db. No binary database is committed.

add_executable(make_seed_db ${CMAKE_SOURCE_DIR}/tools/make_seed_db.cpp)
target_link_libraries(make_seed_db PRIVATE pavo_platform PkgConfig::SQLCIPHER)
set_target_properties(make_seed_db PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(PAVO_SEED_DB ${PAVO_RESOURCES_OUT}/PVADatabase.db)
add_custom_command(
  OUTPUT ${PAVO_SEED_DB}
  COMMAND ${CMAKE_COMMAND} -E env PAVO_RESOURCES_DIR=${CMAKE_SOURCE_DIR}/resources
          $<TARGET_FILE:make_seed_db> ${CMAKE_SOURCE_DIR}/resources/schema.sql ${PAVO_SEED_DB}
  DEPENDS make_seed_db ${CMAKE_SOURCE_DIR}/resources/schema.sql ${CMAKE_SOURCE_DIR}/resources/settings.json
  COMMENT "Building the encrypted seed database"
  VERBATIM)
add_custom_target(pavo_seed_db ALL DEPENDS ${PAVO_SEED_DB})
# Everything that depends on the bundle (the app, the tests) gets the seed with it.
add_dependencies(pavo_resources pavo_seed_db)
