# corvelle_layer(NAME DIRS dir... LIBS lib... [EXCLUDE file...])
# One static library per layer from every .cpp (and .c) under its folders,
# less the EXCLUDE files (given relative to the source root, such as the
# program's entry). A layer with no sources yet is an interface library, so
# the layers above can already link to it.
#
# Every layer library waits for the include-direction check of all layers
# (corvelle_layer_check below), so that no build compiles past an include
# against the order of cmake/LayerRules.cmake.
#
# The call-direction check: each layer library is also linked whole into a
# small program (corvelle_<name>_links, from cmake/LayerLinkCheck.cpp) with
# only the layers below it, so that a call from the layer to a function that
# only a higher layer defines fails the build with an undefined reference.
# Linking the program alone would not show it: a static library's object is
# left out when nothing needs it, and the whole game links every layer.
#
# Libraries are unity builds (see CMAKE_UNITY_BUILD in the top file): names in
# an anonymous namespace must differ between the sources of one folder.
function(corvelle_layer name)
    cmake_parse_arguments(L "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
    set(sources "")
    foreach(dir ${L_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
        list(APPEND sources ${found})
    endforeach()
    foreach(excluded ${L_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${excluded})
    endforeach()
    set(target corvelle_${name})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${L_LIBS})
        add_executable(${target}_links ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerLinkCheck.cpp)
        target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
        set_target_properties(${target}_links PROPERTIES
            UNITY_BUILD OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_links)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${L_LIBS})
    endif()
    add_dependencies(${target} corvelle_layer_check)
endfunction()

# The include-direction check: cmake/CheckLayers.cmake over the layer folders,
# run again whenever one of their files (or the rules) changes; well under a
# second.
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)
set(corvelle_layer_files "")
foreach(folder ${CORVELLE_LAYER_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.hpp ${CMAKE_SOURCE_DIR}/${folder}/*.inl
         ${CMAKE_SOURCE_DIR}/${folder}/*.c ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND corvelle_layer_files ${found})
endforeach()
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/layer_check.stamp
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/layer_check.stamp
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
    DEPENDS ${corvelle_layer_files} ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
            ${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake
    COMMENT "Checking that no include runs against the order of the layers"
    VERBATIM)
add_custom_target(corvelle_layer_check DEPENDS ${CMAKE_BINARY_DIR}/layer_check.stamp)
