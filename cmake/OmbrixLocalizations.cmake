# The message catalogue: src/runtime/l10n/app_<locale>.json (with the key list of a
# language with a country, such as pt_BR_keys.txt) are checked and turned into
# a typed C++ catalogue at build time. A missing key, a parameter that differs
# from English, a plural form the language lacks or a broken equality between
# texts, in any language, fails the build (see the generator).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(ombrix_add_localizations target messages_dir)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(generator ${PROJECT_SOURCE_DIR}/cmake/generate_localizations.py)
  file(GLOB message_files CONFIGURE_DEPENDS ${messages_dir}/app_*.json
    ${messages_dir}/*_keys.txt)
  set(outputs ${out}/runtime/l10n/app_localizations.h ${out}/runtime/l10n/app_localizations_generated.cpp)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter ${generator} --messages ${messages_dir} --out ${out}
    DEPENDS ${generator} ${message_files}
    COMMENT "Generating the message catalogue"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${out})
  # The QML type registration includes the header by its file name.
  target_include_directories(${target} PRIVATE ${out}/runtime/l10n)
endfunction()
