# cmake -DCHECK=<cmake/CheckLayers.cmake> -DWORK=<scratch folder> -P LayerCheckTest.cmake
#
# Runs the include-direction check on small trees written here: a tree whose
# includes all run downward or sideways passes and leaves its stamp; trees
# with one include against the order fail, naming the file, the line, the
# include and both layers, and leave no stamp.
cmake_minimum_required(VERSION 3.25)

set(failures "")

# Writes the files of a tree: pairs of a path and its text.
function(write_tree root)
    file(REMOVE_RECURSE "${root}")
    set(entries ${ARGN})
    list(LENGTH entries count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET entries ${i} path)
        list(GET entries ${j} text)
        file(WRITE "${root}/${path}" "${text}")
    endforeach()
endfunction()

function(run_check root out_result out_output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DSTAMP=${root}/stamp -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # CMake wraps the lines of an error message; the test reads it as one line.
    string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# The lower layers below, included from above and beside: all allowed.
set(clean_tree
    "Platform/Window.h"          "#pragma once\n"
    "Base/Log.h"                 "#pragma once\n#include \"Platform/Window.h\"\n"
    "Renderer/Image.h"           "#pragma once\n#include \"Base/Log.h\"\n"
    "Widgets/Widget.h"           "#pragma once\n#include \"Renderer/Image.h\"\n#include \"Base/ServiceRegistry.h\"\n"
    "Base/ServiceRegistry.h"     "#pragma once\n"
    "App/VelaAppBase.h"          "#pragma once\n#include \"Widgets/Widget.h\"\n"
    "Engine/TApplication.h"      "#pragma once\n#include \"App/VelaAppBase.h\"\n#include \"Engine/Menus/TMenuMain.h\"\n"
    "Engine/Menus/TMenuMain.h"   "#pragma once\n#include \"Engine/TApplication.h\"\n"
    "Game/TWard.cpp"             "// #include \"tests/Support/Fake.h\" in a comment is no include\n#include \"Engine/TApplication.h\"\n")
write_tree("${WORK}/clean" ${clean_tree})
run_check("${WORK}/clean" result output)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/clean/stamp")
    string(APPEND failures "the clean tree failed the check (${result}): ${output}\n")
endif()

# Each case: the file that breaks the rule, its text, and the message expected.
set(violation_cases
    "Renderer/Image.cpp" "#include \"Renderer/Image.h\"\n\n  #  include \"Scene/Resources/ImageRes.h\"\n"
    "Renderer/Image.cpp:3: #include \"Scene/Resources/ImageRes.h\" reaches up from layer 'renderer' (the renderers) to layer 'scene'"
    "Base/Log.cpp" "#include \"Base/Log.h\"\n#include \"Renderer/Image.h\"\n"
    "Base/Log.cpp:2: #include \"Renderer/Image.h\" reaches up from layer 'base'"
    "Widgets/Widget.cpp" "#include \"Widgets/Widget.h\"\n#include \"App/VelaAppBase.h\"\n"
    "Widgets/Widget.cpp:2: #include \"App/VelaAppBase.h\" reaches up from layer 'widgets'"
    "Scene/Clip.cpp" "#include \"Scene/Clip.h\"\n#include \"Widgets/Widget.h\"\n"
    "Scene/Clip.cpp:2: #include \"Widgets/Widget.h\" reaches up from layer 'scene' (scenes and particles, with the resources and music they load) to layer 'widgets'"
    "Engine/TMenuBase.cpp" "#include \"World/TCharacter.h\"\n"
    "Engine/TMenuBase.cpp:1: #include \"World/TCharacter.h\" reaches up from layer 'engine' (the engine core and menus) to layer 'world'"
    "Engine/Menus/TMenuMain.cpp" "#include \"Game/TWard.h\"\n"
    "Engine/Menus/TMenuMain.cpp:1: #include \"Game/TWard.h\" reaches up from layer 'engine' (the engine core and menus) to layer 'game' (the game)"
    "Platform/Window.cpp" "#include \"Platform/Window.h\"\n#include \"tests/Support/Fake.h\"\n"
    "Platform/Window.cpp:2: #include \"tests/Support/Fake.h\" reaches up from layer 'platform'")
list(LENGTH violation_cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET violation_cases ${i} path)
    list(GET violation_cases ${j} text)
    list(GET violation_cases ${k} expected)
    write_tree("${WORK}/violation" ${clean_tree} "${path}" "${text}")
    run_check("${WORK}/violation" result output)
    if(result EQUAL 0 OR EXISTS "${WORK}/violation/stamp")
        string(APPEND failures "${path}: the check passed an include against the order\n")
        continue()
    endif()
    string(FIND "${output}" "${expected}" found)
    if(found EQUAL -1)
        string(APPEND failures "${path}: expected \"${expected}\" in the message, got: ${output}\n")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
