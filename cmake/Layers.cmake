# corvelle_layer(NAME DIRS dir... LIBS lib...)
# One static library per layer from every .cpp (and .c) under its folders.
# A layer with no sources yet is an interface library, so the layers above
# can already link to it.
function(corvelle_layer name)
    cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
    set(sources "")
    foreach(dir ${L_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
        list(APPEND sources ${found})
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
