# skv_static_runtime(TARGET): in the release build the target carries the C++ runtime it uses
# instead of loading the shared one, which costs every start its relocations and about 1.4 MiB of
# resident pages. The runtime's demangler, there only for the type's name in the message of an
# uncaught exception, is left out: that message names the type as the compiler spells it.
function(skv_static_runtime target)
  target_link_options(${target} PRIVATE
                      $<$<CONFIG:Release>:-static-libstdc++ -static-libgcc -Wl,--wrap=__cxa_demangle>)
  target_sources(${target} PRIVATE
                 $<$<CONFIG:Release>:${PROJECT_SOURCE_DIR}/cmake/static_runtime.cpp>)
endfunction()
