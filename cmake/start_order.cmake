# skv_start_order(TARGET): in the release build the code a start runs before its first frame is
# linked first (cmake/start_order.ld, written by bench/start_order.py), so that the pages the
# kernel maps around it hold little code that a start never runs.
function(skv_start_order target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT WIN32)
    set(script ${PROJECT_SOURCE_DIR}/cmake/start_order.ld)
    target_link_options(${target} PRIVATE -Wl,-T,${script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
endfunction()
