/*
 * Covers scene lookups and frame calls: Create ties the scene to a weak self reference, GetClip
 * resolves paths from the root or library clip, typed getters cast the clip's content, and Draw
 * and Update go through the root alone.
 */
#include "Scene/Scene.h"

#include "Base/Xml/XMLParser.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/ParticleControler.h"
#include "Scene/Variable.h"

namespace Vela {

Scene::xSceneException::xSceneException(std::string message) : mMessage(std::move(message))
{
    if (mMessage.size() > kMaxMessage)
        mMessage.resize(kMaxMessage);
}

std::shared_ptr<Scene> Scene::Create()
{
    std::shared_ptr<Scene> scene(new Scene());
    // mSelf can only be set once a shared_ptr owns the scene, which is why construction is private
    // and goes through Create.
    scene->mSelf = scene;
    return scene;
}

Scene::~Scene() = default;

Scene::ClipPtr Scene::GetClip(const std::string& path) const
{
    std::vector<std::string> parts;
    if (!Clip::SplitPath(path, parts) || parts.empty())
        return nullptr;
    const ClipPtr* top = nullptr;
    if (parts[0] == "_root")
        top = &mRoot;
    else if (parts[0] == "_library")
        top = &mLibrary;
    // A path whose first part is neither _root nor _library, or whose top clip is unset, finds
    // nothing.
    if (!top || !*top)
        return nullptr;
    if (parts.size() == 1)
        return *top;
    // The first part is consumed here, so the child search begins at index 1.
    return (*top)->FindChildByParts(parts, 1);
}

std::shared_ptr<TClipContent> Scene::GetClipContent(const std::string& path) const
{
    const ClipPtr clip = GetClip(path);
    return clip ? clip->GetContent() : nullptr;
}

std::shared_ptr<TImageExRenderable> Scene::GetImage(const std::string& path) const
{
    // Returns null both when no clip is found and when its content is another kind.
    return std::dynamic_pointer_cast<TImageExRenderable>(GetClipContent(path));
}

std::shared_ptr<TParticleControler> Scene::GetParticle(const std::string& path) const
{
    return std::dynamic_pointer_cast<TParticleControler>(GetClipContent(path));
}

Scene::VariablePtr Scene::GetVariable(const std::string& name) const
{
    auto it = mVariablesByName.find(name);
    return it == mVariablesByName.end() ? nullptr : it->second;
}

void Scene::Draw(Graphics& graphics)
{
    // Held for the pass: a callback during the draw may load this scene again.
    if (const ClipPtr root = mRoot)
        root->DrawAt(graphics, 0.0f, 0.0f);
}

void Scene::Update(float dt)
{
    if (const ClipPtr root = mRoot)
        root->Update(dt);
}

} // namespace Vela
