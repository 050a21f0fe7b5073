// Choosing the one renderer of the process.
//
// The program runner turns the command line into an order of renderer kinds:
// a renderer word ("-gl", "-dx9", "-dx8", "-null_renderer"; whole words,
// case-sensitive, the last one wins) puts its kind first; the automatic order
// follows: Direct3D 9, Direct3D 8, OpenGL, and the null renderer last.
//
// Devices are reached through a table of factories. A kind whose factory is
// not registered (the device is not built into this program) or whose factory
// answers nothing is absent and skipped. The null renderer is always
// registered and always starts, so selection never leaves the program without
// a renderer: a device that cannot be created, or whose Renderer::Init fails,
// is logged and the next kind in the order is tried.
//
// Creation and start are two steps because the runner creates the renderer
// with the other services, and the main loop starts it once the window exists.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Renderer;
struct OsData;

enum class RendererKind { Direct3D9, Direct3D8, OpenGL, Null };

const char* RendererKindName(RendererKind kind);

class RendererFactoryTable {
public:
    using Factory = std::function<std::shared_ptr<Renderer>()>;

    // Holds the null renderer's factory from the start; it cannot be replaced or removed.
    RendererFactoryTable();

    void Register(RendererKind kind, Factory factory);
    void Unregister(RendererKind kind);
    bool Has(RendererKind kind) const { return mFactories.count(kind) != 0; }
    // Empty when the kind is absent or its factory fails.
    std::shared_ptr<Renderer> Create(RendererKind kind) const;

private:
    std::map<RendererKind, Factory> mFactories;
};

// The process-wide table the device renderers register with.
RendererFactoryTable& GetRendererFactories();

// The order of kinds to try for the program's arguments (each argument is split at blanks).
std::vector<RendererKind> RendererOrderFromArguments(const std::vector<std::string>& arguments);
// Whether the word is one of the renderer words that order reads.
bool IsRendererWord(const std::string& word);

class RendererSelection {
public:
    RendererSelection(const RendererFactoryTable& factories, std::vector<RendererKind> order);

    // Creates the first available renderer of the order (never empty: the null
    // renderer ends every order).
    std::shared_ptr<Renderer> Create();
    // Starts the created renderer on the window; when its Init fails, shuts it
    // down and creates and starts the next kinds in turn. Answers the renderer
    // that runs, which replaces the one in the services registry.
    std::shared_ptr<Renderer> Start(std::shared_ptr<Renderer> created, OsData* window, int width, int height);

    RendererKind GetKind() const { return mOrder[mPosition]; }

private:
    std::shared_ptr<Renderer> CreateFrom(size_t position);

    const RendererFactoryTable& mFactories;
    std::vector<RendererKind> mOrder;
    size_t mPosition = 0;
};

} // namespace Vela
