# corvelle_layer(NAME DIRS dir... LIBS lib... [EXCLUDE file...])
# One static library per layer from every .cpp (and .c) under its folders,
# less the EXCLUDE files (given relative to the source root, such as the
# program's entry). A layer with no sources yet is an interface library, so
# the layers above can already link to it.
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
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${L_LIBS})
    endif()
endfunction()
