# cmake -DLAYERS=<cmake/Layers.cmake> -DWORK=<scratch folder> -DGENERATOR=<generator> -P LayerLinkTest.cmake
#
# Builds a small project of two layers with corvelle_layer (cmake/Layers.cmake):
# a lower layer that calls only itself builds; the same lower layer calling a
# function that only the higher layer defines fails to build, naming the
# function, although the program that links both layers would link.
cmake_minimum_required(VERSION 3.25)

set(failures "")

function(write_project root low_source)
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${root}/CMakeLists.txt"
         "cmake_minimum_required(VERSION 3.25)\n"
         "project(LayerLink LANGUAGES CXX)\n"
         "include(\"${LAYERS}\")\n"
         "corvelle_layer(low DIRS Low)\n"
         "corvelle_layer(high DIRS High LIBS corvelle_low)\n"
         "add_executable(program Program.cpp)\n"
         "target_link_libraries(program PRIVATE corvelle_high)\n")
    file(WRITE "${root}/Low/Low.cpp" "${low_source}")
    file(WRITE "${root}/High/High.cpp" "int LowValue();\nint HighValue() { return LowValue() + 1; }\n")
    file(WRITE "${root}/Program.cpp" "int HighValue();\nint main() { return HighValue() == 2 ? 0 : 1; }\n")
endfunction()

function(build_project root out_result out_output)
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${root}" -B "${root}/build" -G "${GENERATOR}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        execute_process(COMMAND ${CMAKE_COMMAND} --build "${root}/build" -- -k 0
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    endif()
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

write_project("${WORK}/downward" "int LowValue() { return 1; }\n")
build_project("${WORK}/downward" result output)
if(NOT result EQUAL 0)
    string(APPEND failures "a layer calling only itself failed to build (${result}): ${output}\n")
endif()

write_project("${WORK}/upward" "int HighValue();\nint LowValue() { return 1; }\nint LowCallsUp() { return HighValue(); }\n")
build_project("${WORK}/upward" result output)
if(result EQUAL 0)
    string(APPEND failures "a call from the lower layer to the higher one built\n")
else()
    string(FIND "${output}" "undefined reference to `HighValue()'" found)
    string(FIND "${output}" "corvelle_low_links" named)
    if(found EQUAL -1 OR named EQUAL -1)
        string(APPEND failures "expected the low layer's link check to name HighValue(), got: ${output}\n")
    endif()
    if(NOT EXISTS "${WORK}/upward/build/program")
        string(APPEND failures "the program itself should still link; the check alone must refuse\n")
    endif()
endif()

file(REMOVE_RECURSE "${WORK}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
