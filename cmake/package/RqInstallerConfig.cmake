# find_package(RqInstaller): the installer builder of an unpacked release
# archive, for CMake projects. With CMAKE_PREFIX_PATH (or RqInstaller_DIR)
# pointing at the archive's folder it finds the builder for this machine
# (mkinstaller.exe on Windows, mkinstaller elsewhere), and beside it the stub,
# the built-in uninstaller and the ready translations, and sets:
#
#   RqInstaller_BUILDER        the builder, also as the imported program RqInstaller::mkinstaller
#   RqInstaller_STUB           stub.exe
#   RqInstaller_UNINSTALLER    uninstaller.exe
#   RqInstaller_LANGUAGES_DIR  the folder of ready translations
#   RqInstaller_LANGUAGES      their identifiers, English first
#
# rq_installer_cpack([ICON FILE.ico] [LANGUAGES ID...] [LANG_DIR DIR] [LEVEL N]
#                    [STRICT] [DESKTOP_SHORTCUT] [START_MENU_FOLDER NAME]
#                    [SETTINGS "Key = Value"...] [REPORT FILE.json] [TITLE TEXT]
#                    [VERSION N.N.N])
# makes CPack's External generator write NAME-VERSION-setup.exe with this
# builder: call it before include(CPack), with CPACK_GENERATOR set to External.
# Each keyword may also be set beforehand as a variable RQ_INSTALLER_<KEYWORD>;
# an argument wins over the variable. The guide's "With CMake" section says
# what each CPack variable becomes.
if(CMAKE_VERSION VERSION_LESS 3.19)
  # CPack's External generator hands the built file back from 3.19 on.
  set(RqInstaller_FOUND FALSE)
  set(RqInstaller_NOT_FOUND_MESSAGE "RqInstaller needs CMake 3.19 or later, not ${CMAKE_VERSION}")
  return()
endif()

get_filename_component(_rq_installer_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(CMAKE_HOST_WIN32)
  set(_rq_installer_builder "${_rq_installer_root}/mkinstaller.exe")
else()
  set(_rq_installer_builder "${_rq_installer_root}/mkinstaller")
endif()

get_filename_component(_rq_installer_builder_name "${_rq_installer_builder}" NAME)
set(_rq_installer_missing "")
foreach(_rq_installer_part "${_rq_installer_builder_name}" stub.exe uninstaller.exe languages/en.lng)
  if(NOT EXISTS "${_rq_installer_root}/${_rq_installer_part}")
    list(APPEND _rq_installer_missing "${_rq_installer_part}")
  endif()
endforeach()
if(_rq_installer_missing)
  set(RqInstaller_FOUND FALSE)
  list(JOIN _rq_installer_missing ", " _rq_installer_missing)
  set(RqInstaller_NOT_FOUND_MESSAGE
      "the release folder ${_rq_installer_root} lacks ${_rq_installer_missing}: unpack the whole release archive and keep its folder together")
  return()
endif()

set(RqInstaller_BUILDER "${_rq_installer_builder}")
set(RqInstaller_STUB "${_rq_installer_root}/stub.exe")
set(RqInstaller_UNINSTALLER "${_rq_installer_root}/uninstaller.exe")
set(RqInstaller_LANGUAGES_DIR "${_rq_installer_root}/languages")
file(GLOB _rq_installer_languages RELATIVE "${RqInstaller_LANGUAGES_DIR}" "${RqInstaller_LANGUAGES_DIR}/*.lng")
list(TRANSFORM _rq_installer_languages REPLACE "\\.lng$" "")
list(SORT _rq_installer_languages)
list(REMOVE_ITEM _rq_installer_languages en)
set(RqInstaller_LANGUAGES en ${_rq_installer_languages})
set_property(GLOBAL PROPERTY RQ_INSTALLER_READY_LANGUAGES "${RqInstaller_LANGUAGES}")
if(NOT TARGET RqInstaller::mkinstaller)
  add_executable(RqInstaller::mkinstaller IMPORTED GLOBAL)
  set_target_properties(RqInstaller::mkinstaller PROPERTIES IMPORTED_LOCATION "${RqInstaller_BUILDER}")
endif()

function(rq_installer_cpack)
  set(flags STRICT DESKTOP_SHORTCUT)
  set(values ICON LANG_DIR LEVEL START_MENU_FOLDER REPORT TITLE VERSION)
  set(lists LANGUAGES SETTINGS)
  cmake_parse_arguments(PARSE_ARGV 0 arg "${flags}" "${values}" "${lists}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "rq_installer_cpack: unknown arguments ${arg_UNPARSED_ARGUMENTS}; it takes "
                        "${flags} ${values} ${lists}")
  endif()
  foreach(key IN LISTS flags values lists)
    if(DEFINED arg_${key} AND NOT "${arg_${key}}" STREQUAL "" AND NOT "${arg_${key}}" STREQUAL "FALSE")
      set(value "${arg_${key}}")
    else()
      set(value "${RQ_INSTALLER_${key}}")
    endif()
    # CPack hands only CPACK_* variables on to the generator's script.
    set(CPACK_RQ_INSTALLER_${key} "${value}" PARENT_SCOPE)
  endforeach()
  if(NOT arg_LANGUAGES AND NOT RQ_INSTALLER_LANGUAGES)
    get_property(languages GLOBAL PROPERTY RQ_INSTALLER_READY_LANGUAGES)
    set(CPACK_RQ_INSTALLER_LANGUAGES "${languages}" PARENT_SCOPE)
  endif()
  get_target_property(builder RqInstaller::mkinstaller IMPORTED_LOCATION)
  set(CPACK_RQ_INSTALLER_BUILDER "${builder}" PARENT_SCOPE)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RqInstallerCPack.cmake" PARENT_SCOPE)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON PARENT_SCOPE)
  set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0 PARENT_SCOPE)
endfunction()
