# QScintilla for Qt 6 ships no CMake package on Debian: find its header and
# library where the compiler and Qt look, and wrap them in an imported target.
# A Windows build passes QSCINTILLA_ROOT (or CMAKE_PREFIX_PATH) to the folder
# it was installed to.
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS ${QSCINTILLA_ROOT} "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}"
  PATH_SUFFIXES include qt6 include/qt6)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 qscintilla2_qt6d
  HINTS ${QSCINTILLA_ROOT} "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBS}"
  PATH_SUFFIXES lib)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla REQUIRED_VARS QSCINTILLA_LIBRARY QSCINTILLA_INCLUDE_DIR)
if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
    IMPORTED_LOCATION "${QSCINTILLA_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QSCINTILLA_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets")
endif()
