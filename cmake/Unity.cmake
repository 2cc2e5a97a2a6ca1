# vq_unity_groups(<target> SIZE <n> [APART <paths...>])
# Compiles the target's C++ files a few to a unit: up to SIZE files of one folder
# share a unit, in the order the target lists them, so a file added to a folder
# moves only that folder's later files into other units. Most of a file's compile
# time goes to the headers it shares with its neighbours (GTK, the standard
# library, gtest), which a unit parses once. So every name a file defines at file
# scope, static or in an anonymous namespace included, must differ from its folder
# neighbours'. The files named in APART (paths from the top of the checkout), the
# generated ones and those with SKIP_UNITY_BUILD_INCLUSION compile on their own.
# A SIZE below 2 leaves the target as it is. WHOLE groups the target's files
# regardless of their folders (for targets of one file per folder, such as the
# benchmarks).
function(vq_unity_groups target)
  cmake_parse_arguments(U "WHOLE" "SIZE" "APART" ${ARGN})
  if(NOT U_SIZE OR U_SIZE LESS 2)
    return()
  endif()
  get_target_property(_dir ${target} SOURCE_DIR)
  get_target_property(_sources ${target} SOURCES)
  foreach(src ${_sources})
    if(IS_ABSOLUTE ${src})
      set(abs ${src})
    else()
      set(abs ${_dir}/${src})
    endif()
    if(NOT abs MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${abs} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${abs} TARGET_DIRECTORY ${target} GENERATED)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(skip OR generated OR rel IN_LIST U_APART OR rel MATCHES "^\\.\\./")
      continue()
    endif()
    if(U_WHOLE)
      set(folder ${target})
    else()
      get_filename_component(folder ${rel} DIRECTORY)
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED _n_${key})
      set(_n_${key} 0)
    endif()
    math(EXPR chunk "${_n_${key}} / ${U_SIZE}")
    math(EXPR _n_${key} "${_n_${key}} + 1")
    set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${chunk})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The libraries' files that cannot share a unit with their folder neighbours
# (paths from the top of the checkout): they define a file-scope name a
# neighbour defines too, include X11 headers (whose Drawable is not the graphics
# library's), or hold an entry point that, with a neighbour's function inlined
# into it, would realign the stack (the i386 host's entry check names it). A
# file moved or renamed must take its place here too, or it would clash again.
set(VQ_LIBRARY_UNITY_APART
  src/controls/buttons/PushButtonEntries.cpp
  src/controls/buttons/RadioButtonEntries.cpp
  src/controls/display/ProgressBarClass.cpp
  src/controls/display/StaticTextEntries.cpp
  src/controls/fields/EditFieldEntries.cpp
  src/controls/listbox/ListProviders.cpp
  src/controls/listbox/ListboxAccessors.cpp
  src/controls/listbox/ListboxClass.cpp
  src/controls/listbox/NuListbox.cpp
  src/controls/listbox/RuntimeListbox.cpp
  src/controls/listbox/RuntimeListboxDrawing.cpp
  src/controls/panels/PanelEntries.cpp
  src/controls/popups/PopupMenuEntries.cpp
  src/controls/popups/PopupBinding.cpp
  src/controls/toolbar/ToolbarEntries.cpp
  src/database/sql/SQLSelect.cpp
  src/database/sql/SQLStatements.cpp
  src/database/sql/SortedResults.cpp
  src/files/posix/FolderItemImpUnixMedia.cpp
  src/files/streams/TextInputStream.cpp
  src/files/streams/TextOutputStream.cpp
  src/files/streams/TextStreamClasses.cpp
  src/files/volumes/VFSVolume.cpp
  src/files/volumes/VHFSVolume.cpp
  src/files/volumes/VirtualVolumeClass.cpp
  src/graphics/gtk/DrawablePixels.cpp
  src/graphics/media/SndfileLibrary.cpp
  src/graphics/media/XineLibrary.cpp
  src/graphics/pictures/BMPEncoder.cpp
  src/graphics/pictures/PixMapRotateDrawable.cpp
  src/graphics/pictures/RGBSurfaceClass.cpp
  src/graphics/printing/PrintPane.cpp
  src/graphics/printing/PrinterSetup.cpp
  src/graphics/shapes/ShapeOutlines.cpp
  src/graphics/shapes/ShapePlotterPictures.cpp
  src/plugins/callbacks/PluginDatabaseCallbacks.cpp
  src/plugins/callbacks/PluginGraphicsCallbacks.cpp
  src/plugins/callbacks/PluginProperties.cpp
  src/plugins/callbacks/PluginReflection.cpp
  src/plugins/controls/PluginControls.cpp
  src/plugins/declarations/PluginMemberTypes.cpp
  src/plugins/loading/PluginEntryPoints.cpp
  src/plugins/loading/PluginRegistration.cpp
  src/runtime/app/ApplicationObject.cpp
  src/runtime/arrays/StructureArray.cpp
  src/runtime/console/StandardStreams.cpp
  src/runtime/dates/DateClass.cpp
  src/runtime/dates/DateSQL.cpp
  src/runtime/encodings/EncodingsObject.cpp
  src/runtime/encodings/JapaneseGuess.cpp
  src/runtime/image/ImageReader.cpp
  src/runtime/math/Rnd.cpp
  src/runtime/objects/RuntimeDebug.cpp
  src/runtime/objects/RuntimeObjectFoundation.cpp
  src/runtime/objects/SignatureText.cpp
  src/runtime/styledtext/StyledTextBaseImp.cpp
  src/runtime/styledtext/StyledTextEntries.cpp
  src/runtime/text/Substrings.cpp
  src/runtime/threads/ThreadBaton.cpp
  src/runtime/variants/VariantConversions.cpp
  src/sockets/core/NetworkUtilities.cpp
  src/sockets/core/SocketClasses.cpp
  src/sockets/debugger/DebuggerInspect.cpp
  src/sockets/debugger/DebuggerSupport.cpp
  src/sockets/serial/SerialClasses.cpp
  src/sockets/serial/SerialPosix.cpp
  src/system/OLEAutomation.cpp
  src/windows/Clipboards.cpp
  src/windows/GtkDefaults.cpp
  src/windows/PictureIcon.cpp
  src/windows/controls/MassPropertyBlock.cpp
  src/windows/controls/RuntimeCanvas.cpp
  src/windows/dialogs/FolderItemDialogRun.cpp
  src/windows/dialogs/MessageDialogImp.cpp
  src/windows/dialogs/MessageDialogRun.cpp
  src/windows/menus/MenuEnabling.cpp
  src/windows/menus/MenuItemEntryPoints.cpp
  src/windows/movies/GStreamerMediaPlayer.cpp
  src/windows/movies/MovieClasses.cpp
  src/windows/movies/RuntimeMedia.cpp
  src/windows/movies/XineMediaPlayer.cpp
  src/windows/panes/SubPaneLayout.cpp
  src/windows/screens/WorkArea.cpp
  src/windows/views/WindowPaint.cpp
  src/windows/views/WindowProperties.cpp
  src/windows/window/FrameOrigin.cpp
  src/windows/window/WindowKeys.cpp
)
set(VQ_LIBRARY_UNITY_SIZE 8 CACHE STRING "Library files of one folder compiled as one unit (1: no unity builds)")

# Unity units for every library of the project this configuration defines.
function(vq_unity_libraries)
  foreach(_apart ${VQ_LIBRARY_UNITY_APART})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${_apart})
      message(FATAL_ERROR "VQ_LIBRARY_UNITY_APART names ${_apart}, which is not there")
    endif()
  endforeach()
  foreach(_lib runtime files graphics sockets windows controls database plugins system)
    if(TARGET vq${_lib})
      vq_unity_groups(vq${_lib} SIZE ${VQ_LIBRARY_UNITY_SIZE} APART ${VQ_LIBRARY_UNITY_APART})
    endif()
  endforeach()
endfunction()
