"""The CMake package of the release archive: cmake/RqInstallerConfig.cmake and
the generator script beside it (from cmake/package/), the version file,
written here for the release's version, and the MinGW toolchain file, for a
project cross-compiled on Linux.

find_package(RqInstaller 1.2) takes a release of the same major version that
is not older than the one asked for.
"""
import os

VERSION_FILE = """\
# The version of the RqInstaller package: the release's own. find_package
# takes it for a request of the same major version that is not newer.
set(PACKAGE_VERSION "{version}")
if(PACKAGE_FIND_VERSION_MAJOR AND NOT PACKAGE_FIND_VERSION_MAJOR EQUAL {major})
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
elseif(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
"""


def archive_files(root, version):
    """(name in the archive, bytes) of the package."""
    package = os.path.join(root, "cmake", "package")
    files = []
    for name in sorted(os.listdir(package)):
        with open(os.path.join(package, name), "rb") as f:
            files.append(("cmake/" + name, f.read()))
    with open(os.path.join(root, "cmake", "mingw-w64.cmake"), "rb") as f:
        files.append(("cmake/mingw-w64.cmake", f.read()))
    major = version.split(".")[0]
    files.append(("cmake/RqInstallerConfigVersion.cmake", VERSION_FILE.format(version=version, major=major).encode()))
    return files
