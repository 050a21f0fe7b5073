# cmake -DROOT=<source root> [-DSTAMP=<file>] -P cmake/CheckLayers.cmake
#
# Fails, naming file, line, include and the layers, when a source or header of
# a layer folder includes ("X/...", from the source root) a file of a higher
# layer. The layers and the rules that place a file in one are in
# LayerRules.cmake. On success, touches STAMP (the build's record that the
# check passed for the sources as they are).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "CheckLayers: ROOT must name the source folder to check (given: \"${ROOT}\")")
endif()

set(layer_names "")
set(layer_descriptions "")
list(LENGTH CORVELLE_LAYERS layer_entries)
math(EXPR last_entry "${layer_entries} - 1")
foreach(i RANGE 0 ${last_entry} 2)
    math(EXPR j "${i} + 1")
    list(GET CORVELLE_LAYERS ${i} name)
    list(GET CORVELLE_LAYERS ${j} description)
    list(APPEND layer_names ${name})
    list(APPEND layer_descriptions "${description}")
endforeach()

list(LENGTH CORVELLE_LAYER_RULES rule_entries)
math(EXPR last_rule "${rule_entries} - 1")
# The layer index of a path from the source root, -1 for none; remembered per
# path, as most headers are included many times.
function(layer_of path out)
    if(DEFINED layer_of_${path})
        set(${out} ${layer_of_${path}} PARENT_SCOPE)
        return()
    endif()
    set(index -1)
    foreach(i RANGE 0 ${last_rule} 2)
        list(GET CORVELLE_LAYER_RULES ${i} regex)
        if(path MATCHES "${regex}")
            math(EXPR j "${i} + 1")
            list(GET CORVELLE_LAYER_RULES ${j} layer)
            list(FIND layer_names ${layer} index)
            if(index EQUAL -1)
                message(FATAL_ERROR "CheckLayers: rule \"${regex}\" names \"${layer}\", which is not a layer")
            endif()
            break()
        endif()
    endforeach()
    set(layer_of_${path} ${index} PARENT_SCOPE)
    set(${out} ${index} PARENT_SCOPE)
endfunction()

set(include_regex "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
set(violations "")
foreach(folder ${CORVELLE_LAYER_FOLDERS})
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}"
         "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.inl"
         "${ROOT}/${folder}/*.c" "${ROOT}/${folder}/*.cpp")
    foreach(file ${files})
        layer_of("${file}" from)
        if(from EQUAL -1)
            continue()
        endif()
        file(STRINGS "${ROOT}/${file}" lines REGEX "${include_regex}")
        foreach(line ${lines})
            string(REGEX REPLACE "${include_regex}.*" "\\1" included "${line}")
            layer_of("${included}" to)
            if(to LESS_EQUAL from)
                continue()
            endif()
            # The line number, only for a file that breaks the rule.
            file(READ "${ROOT}/${file}" text)
            string(FIND "${text}" "${line}" position)
            string(SUBSTRING "${text}" 0 ${position} before)
            string(REGEX MATCHALL "\n" breaks "${before}")
            list(LENGTH breaks line_number)
            math(EXPR line_number "${line_number} + 1")
            list(GET layer_names ${from} from_name)
            list(GET layer_names ${to} to_name)
            list(GET layer_descriptions ${from} from_description)
            list(GET layer_descriptions ${to} to_description)
            string(APPEND violations
                   "${file}:${line_number}: #include \"${included}\" reaches up from layer '${from_name}' "
                   "(${from_description}) to layer '${to_name}' (${to_description})\n")
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR
            "Includes against the order of the layers (a file includes only its own layer and the layers "
            "below it; the order and the rules that place files are in cmake/LayerRules.cmake):\n${violations}")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
