# The WebAssembly build (the wasm preset, emscripten's toolchain): the layers
# that compute, with none of the programs' I/O (terminals, signals, threads,
# CLI11, cairo).
#
# The header-only libraries come from the same Debian packages as natively,
# through a folder of this build that holds only them: pointing em++ at
# /usr/include itself would mix glibc's headers into emscripten's own libc.
set(DERUVIVE_WASM_HEADERS ${CMAKE_BINARY_DIR}/headers)
file(MAKE_DIRECTORY ${DERUVIVE_WASM_HEADERS})
foreach(folder boost fmt nlohmann CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install scripts/packages.txt")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${DERUVIVE_WASM_HEADERS}/${folder} SYMBOLIC)
endforeach()

# The targets that find_package gives natively.
foreach(target Boost::headers fmt::fmt-header-only nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                             ${DERUVIVE_WASM_HEADERS})
endforeach()
set_target_properties(fmt::fmt-header-only PROPERTIES INTERFACE_COMPILE_DEFINITIONS
                                                      FMT_HEADER_ONLY=1)

# Bottom-up, as natively; src/files (saving files whole) and the plots of
# src/output are the programs' I/O.
foreach(folder vocabulary records console numeric input tables information power
               evaluation exact model datafile planning report fit simulation results)
  add_subdirectory(src/${folder})
endforeach()
add_subdirectory(src/output)

# The layers that only lay out and write what was computed (the tables'
# columns, the CSV, JSON and text writers, the input data file's lines) are
# optimised for size: they are most of the module's code that is not the
# command's. The computing layers keep the optimisation of the native
# build's; tools/compare_wasm.sh shows the same bytes either way.
foreach(target results plan_output fit_output simulation_output datafile)
  target_compile_options(${target} PRIVATE -Oz)
endforeach()
add_subdirectory(src/web)
