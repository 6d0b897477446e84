add_library(ombrix_warnings INTERFACE)
target_compile_options(ombrix_warnings INTERFACE -Wall -Wextra
  # Designated initializers leave defaulted members out on purpose (route
  # tables, options structs); GCC 12 warns about each of them.
  -Wno-missing-field-initializers)
