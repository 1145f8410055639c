# The backends of the platform's seams, named once here; each folder builds the sibling folder
# of that name. The defaults follow the platform the build is for.
#   SKV_UI_BACKEND      the windowing runtime: stand_in (ours, driven by the terminal or a
#                       script) or win32 (the platform's own windows and common controls)
#   SKV_KERNEL_BACKEND  the operating system under the kernel objects, the library loader and
#                       the driver's files: posix or win32
if(WIN32)
  set(skv_default_ui win32)
  set(skv_default_kernel win32)
else()
  set(skv_default_ui stand_in)
  set(skv_default_kernel posix)
endif()
set(SKV_UI_BACKEND "${skv_default_ui}" CACHE STRING "The UI runtime's backend (platform/ui/NAME)")
set(SKV_KERNEL_BACKEND "${skv_default_kernel}"
    CACHE STRING "The kernel objects' and files' backend (platform/kernel/NAME)")
set_property(CACHE SKV_UI_BACKEND PROPERTY STRINGS stand_in win32)
set_property(CACHE SKV_KERNEL_BACKEND PROPERTY STRINGS posix win32)
foreach(seam ui kernel)
  string(TOUPPER "SKV_${seam}_BACKEND" setting)
  if(NOT "${${setting}}" MATCHES "^[a-z0-9_]+$"
     OR NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/platform/${seam}/${${setting}}")
    message(FATAL_ERROR "${setting}=${${setting}}: there is no platform/${seam}/${${setting}}")
  endif()
endforeach()
message(STATUS "Backends: UI ${SKV_UI_BACKEND}, kernel ${SKV_KERNEL_BACKEND}")
