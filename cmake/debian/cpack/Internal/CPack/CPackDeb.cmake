# Found by cpack before CMake's own module of this name (TalvanePackage.cmake
# puts this folder on cpack's CMAKE_MODULE_PATH): CMake's module, then one
# change. CPack writes postinst and postrm scripts that call ldconfig for a
# package with a library under /usr/lib; libtalvane1 has a triggers file
# (activate-noawait ldconfig) instead, as Debian's policy asks, and no
# maintainer scripts at all.
include(${CMAKE_ROOT}/Modules/Internal/CPack/CPackDeb.cmake)
set(GEN_CPACK_DEBIAN_GENERATE_POSTINST 0)
set(GEN_CPACK_DEBIAN_GENERATE_POSTRM 0)
