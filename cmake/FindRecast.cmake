# Debian ships Recast/Detour without CMake or pkg-config files, so the imported targets
# are declared here.
find_path(Recast_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
set(_recast_targets Recast Detour DetourCrowd DetourTileCache)
set(_recast_vars Recast_INCLUDE_DIR)
foreach(lib ${_recast_targets})
  find_library(Recast_${lib}_LIBRARY ${lib})
  list(APPEND _recast_vars Recast_${lib}_LIBRARY)
endforeach()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Recast REQUIRED_VARS ${_recast_vars})
if(Recast_FOUND)
  foreach(lib ${_recast_targets})
    if(NOT TARGET Recast::${lib})
      add_library(Recast::${lib} UNKNOWN IMPORTED)
      set_target_properties(Recast::${lib} PROPERTIES
        IMPORTED_LOCATION "${Recast_${lib}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${Recast_INCLUDE_DIR}")
    endif()
  endforeach()
endif()
