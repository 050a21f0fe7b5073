# The layers of the sources, lowest first, and the rules that place a file in
# one. A file may include files of its own layer and of the layers below it,
# never of a layer above: cmake/CheckLayers.cmake enforces this in every build
# (target corvelle_layer_check), and CONTRIBUTING.md explains the order.
#
# CORVELLE_LAYERS: name and description of each layer, lowest first.
set(CORVELLE_LAYERS
    platform "the platform layer"
    base     "the framework's base services: files, text, XML, logging, math, profiles, sound"
    renderer "the renderers"
    scene    "scenes, widgets and particles, with the resources and music they load"
    app      "the application base: program runner, service set-up, main loop, screens"
    engine   "the engine core and menus"
    game     "the game"
    tests    "the tests, benchmarks, fuzz targets and tools")

# CORVELLE_LAYER_RULES: pairs of a regular expression on the path from the
# source root and the layer it places the file in; the first rule that
# matches wins. A new file of Framework/ is a base service unless a rule
# places it higher.
set(CORVELLE_LAYER_RULES
    "^Platform/"                                              platform
    "^Renderer/"                                              renderer
    "^Framework/(Scene|Widgets)/"                             scene
    "^Framework/(ResourceManager[A-Za-z]*|ResourcePreloader|ImageDecodeAhead|ResourceGroupRegistry|cRes[A-Za-z]+|[A-Za-z]+Res|Atlas(Info|Desc))\\."
                                                              scene
    "^Framework/(AudiereMusicInterface|MusicInterface[A-Za-z]*)\\."
                                                              scene
    "^Framework/(VelaAppBase|App[A-Z][A-Za-z]*|VelaAppInputListener|System|WinSystem|SystemSceneServices|IMainLoop|WinMainLoop|ScreenManager)\\."
                                                              app
    "^Framework/"                                             base
    "^Common/"                                                engine
    "^Game/"                                                  game
    "^(tests|bench|fuzz|tools)/"                              tests)

# The folders whose files are checked (tests and tools may include anything).
set(CORVELLE_LAYER_FOLDERS Platform Framework Renderer Common Game)
