# The layers of the sources, lowest first. Each layer is one top-level folder
# and one library (CMakeLists.txt) that links only the layer below it. A file
# may include files of its own layer and of the layers below it, never of a
# layer above: cmake/CheckLayers.cmake enforces this in every build (target
# corvelle_layer_check), and CONTRIBUTING.md explains the order.
#
# CORVELLE_LAYERS: name and description of each layer, lowest first.
set(CORVELLE_LAYERS
    platform "the platform layer"
    base     "the base services: files, text, XML, logging, math, profiles, sound"
    renderer "the renderers"
    scene    "scenes and particles, with the resources and music they load"
    widgets  "widgets, input, buttons and cursors"
    app      "the application base: program runner, service set-up, main loop, screens"
    engine   "the engine core and menus"
    world    "the ward's world: characters, rooms, items and requests"
    game     "the game"
    tests    "the tests, benchmarks, fuzz targets and tools")

# CORVELLE_LAYER_RULES: pairs of a regular expression on the path from the
# source root and the layer it places the file in; the first rule that
# matches wins.
set(CORVELLE_LAYER_RULES
    "^Platform/"                 platform
    "^Base/"                     base
    "^Renderer/"                 renderer
    "^Scene/"                    scene
    "^Widgets/"                  widgets
    "^App/"                      app
    "^Engine/"                   engine
    "^World/"                    world
    "^Game/"                     game
    "^(tests|bench|fuzz|tools)/" tests)

# The folders whose files are checked (tests and tools may include anything).
set(CORVELLE_LAYER_FOLDERS Platform Base Renderer Scene Widgets App Engine World Game)
