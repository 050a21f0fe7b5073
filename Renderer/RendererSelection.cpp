/*
 * Names renderer kinds, keeps the factory table, reads the try order from command-line words and
 * walks that order until a renderer is created and started. The constructor makes the order end
 * with the null kind, and CreateFrom records in mPosition where the walk stopped. GetKind can then
 * name the running kind, and Start can resume right after a kind whose Init failed.
 */
#include "Renderer/RendererSelection.h"

#include "Base/Log.h"
#include "Renderer/NullRenderer.h"

#include <algorithm>
#include <sstream>

namespace Vela {

const char* RendererKindName(RendererKind kind)
{
    switch (kind) {
    case RendererKind::Direct3D9:
        return "Direct3D 9";
    case RendererKind::Direct3D8:
        return "Direct3D 8";
    case RendererKind::OpenGL:
        return "OpenGL";
    case RendererKind::Null:
        return "null";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

RendererFactoryTable::RendererFactoryTable()
{
    // Register and Unregister both refuse the null kind, so this entry stays for the table's
    // lifetime.
    mFactories[RendererKind::Null] = [] { return std::make_shared<NullRenderer>(); };
}

void RendererFactoryTable::Register(RendererKind kind, Factory factory)
{
    // The null renderer is the last resort and must always start: it is not replaceable.
    if (!factory || kind == RendererKind::Null)
        return;
    mFactories[kind] = std::move(factory);
}

void RendererFactoryTable::Unregister(RendererKind kind)
{
    if (kind != RendererKind::Null)
        mFactories.erase(kind);
}

// Answers null for an unregistered kind; a registered factory's own empty answer passes through
// unchanged.
std::shared_ptr<Renderer> RendererFactoryTable::Create(RendererKind kind) const
{
    const auto found = mFactories.find(kind);
    if (found == mFactories.end())
        return nullptr;
    return found->second();
}

RendererFactoryTable& GetRendererFactories()
{
    // Function-local static: built on first call, and the same table is returned to every caller.
    static RendererFactoryTable table;
    return table;
}

namespace {

// Shared by IsRendererWord and RendererOrderFromArguments so both accept exactly the same words.
const std::pair<const char*, RendererKind> kRendererWords[] = {
    {"-null_renderer", RendererKind::Null},
    {"-gl", RendererKind::OpenGL},
    {"-dx9", RendererKind::Direct3D9},
    {"-dx8", RendererKind::Direct3D8},
};

} // namespace

bool IsRendererWord(const std::string& word)
{
    return std::any_of(std::begin(kRendererWords), std::end(kRendererWords),
                       [&word](const auto& entry) { return word == entry.first; });
}

std::vector<RendererKind> RendererOrderFromArguments(const std::vector<std::string>& arguments)
{
    std::vector<RendererKind> order = {RendererKind::Direct3D9, RendererKind::Direct3D8, RendererKind::OpenGL,
                                       RendererKind::Null};
    bool forced = false;
    RendererKind forcedKind = RendererKind::Null;
    for (const std::string& argument : arguments) {
        // Extraction with >> splits at whitespace, so one argument "-gl -dx9" yields two words,
        // while "x-gl" matches nothing.
        std::istringstream words(argument);
        std::string word;
        while (words >> word) {
            for (const auto& [text, kind] : kRendererWords) {
                if (word == text) {
                    forced = true;
                    forcedKind = kind;
                }
            }
        }
    }
    if (!forced)
        return order;
    // A forced null renderer means no device at all.
    if (forcedKind == RendererKind::Null)
        return {RendererKind::Null};
    // Every word's kind except null is in the default order, so find hits. For example "-dx8"
    // gives {Direct3D8, Direct3D9, OpenGL, Null}.
    order.erase(std::find(order.begin(), order.end(), forcedKind));
    order.insert(order.begin(), forcedKind);
    return order;
}

RendererSelection::RendererSelection(const RendererFactoryTable& factories, std::vector<RendererKind> order)
    : mFactories(factories), mOrder(std::move(order))
{
    // An empty order becomes {Null}; a null kind earlier in the order is kept as it is.
    if (mOrder.empty() || mOrder.back() != RendererKind::Null)
        mOrder.push_back(RendererKind::Null);
}

std::shared_ptr<Renderer> RendererSelection::CreateFrom(size_t position)
{
    // The order ends with the null renderer, which always exists.
    for (mPosition = position;; ++mPosition) {
        const RendererKind kind = mOrder[mPosition];
        if (std::shared_ptr<Renderer> renderer = mFactories.Create(kind)) {
            LOG_INFO("renderer: %s", RendererKindName(kind));
            return renderer;
        }
        LOG_WARNING("renderer %s is not available here", RendererKindName(kind));
    }
}

std::shared_ptr<Renderer> RendererSelection::Create() { return CreateFrom(0); }

std::shared_ptr<Renderer> RendererSelection::Start(std::shared_ptr<Renderer> created, OsData* window, int width,
                                                   int height)
{
    // A renderer passed in is taken to be the one Create made, so mPosition already points at its
    // kind.
    std::shared_ptr<Renderer> renderer = created ? std::move(created) : Create();
    // The null renderer's Init always succeeds, so the loop ends at the latest there.
    while (!renderer->Init(window, width, height)) {
        LOG_ERROR("renderer %s failed to start", RendererKindName(GetKind()));
        renderer->Shutdown();
        // Resumes after the kind that failed, logging and skipping any kinds that cannot be
        // created.
        renderer = CreateFrom(mPosition + 1);
    }
    // A lone null entry comes only from "-null_renderer", so no warning is logged when it was
    // asked for.
    if (GetKind() == RendererKind::Null && mOrder.size() > 1)
        LOG_WARNING("running with the null renderer: nothing will be drawn");
    return renderer;
}

} // namespace Vela
