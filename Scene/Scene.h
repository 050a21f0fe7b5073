// One loaded scene file: the root clip "_root" (drawn and updated), the
// library clip "_library" (templates that game code copies, never drawn),
// the scene variables by name and in reading order, the navigation graphs and
// a layer mask that the scene's clips test before they draw or update. Clips
// are found by dotted paths that begin with "_root" or "_library".
//
// Loading: a scene file is a "scene" element holding, in any order, at most
// one "library", exactly one "root", any number of "variables" and of
// "properties" (skipped). A library file named by an "include" has "library"
// as its document element. Every format error ends the load with one of the
// loader's own messages (kept in GetLastError and logged with the file and
// line): the root is then empty, while the library, variables and graphs read
// before the error stay. Loading again into the same scene replaces root and
// library and keeps earlier variables and graphs.
//
// Files draw on others through "include" (library files), "merge" (the clips
// or variables of another scene) and "import" (a copy of a library clip). A
// file that includes or merges itself, directly or through others, is refused
// at the repeated step, and elements nest at most kMaxNesting deep across all
// the files of one load: bad data ends in an error, never in a stack overflow.
//
// Loads run on the main thread and must not run on two threads at once.
#pragma once

#include "Scene/Clip.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KPE {
class kpeParticleManager;
}

namespace Vela {

class TGraph;
struct TGraphNode;
struct TTransformAttributes;
class TImageExRenderable;
struct TKeyframeAttributes;
class TParticleControler;
struct TKeyframeTrack;
class TTimeAnimation;
class Variable;
class XMLElement;
class XMLParser;

class Scene {
public:
    // Thrown by every format error of the loader; never leaves Load.
    class xSceneException : public std::exception {
    public:
        // At most kMaxMessage bytes of the message are kept.
        static constexpr std::size_t kMaxMessage = 254;
        explicit xSceneException(std::string message);
        const char* what() const noexcept override { return mMessage.c_str(); }

    private:
        std::string mMessage;
    };

    enum SectionState { kSectionRoot = 0, kSectionLibrary = 1, kSectionVariables = 2, kSectionIdle = 3 };

    using ClipPtr = Clip::ClipPtr;
    using VariablePtr = std::shared_ptr<Variable>;
    using VariableMap = std::map<std::string, VariablePtr>;
    using GraphList = std::vector<std::shared_ptr<TGraph>>;

    // Deepest element nesting of one load, included and merged files counted in.
    static constexpr int kMaxNesting = 100;
    // Longest chain of files including or merging one another.
    static constexpr std::size_t kMaxFileChain = 16;
    // Most clips one load may create, copies made by "import" included.
    static constexpr std::size_t kMaxClips = 100000;

    static std::shared_ptr<Scene> Create();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // True when the whole file was read; false (with GetLastError) otherwise.
    bool Load(const std::string& path);
    // The same from bytes in memory; `name` stands for the file in messages.
    bool LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& name);
    bool IsLoaded() const { return mLoaded; }
    // The message of the last failed load; empty after a successful one.
    const std::string& GetLastError() const { return mLastError; }

    ClipPtr GetClip(const std::string& path) const;
    std::shared_ptr<TClipContent> GetClipContent(const std::string& path) const;
    std::shared_ptr<TImageExRenderable> GetImage(const std::string& path) const;
    std::shared_ptr<TParticleControler> GetParticle(const std::string& path) const;
    const ClipPtr& GetRoot() const { return mRoot; }
    const ClipPtr& GetLibrary() const { return mLibrary; }

    void Draw(Graphics& graphics);
    void Update(float dt);

    void SetLayerMask(std::uint32_t mask) { mLayerMask = mask; }
    std::uint32_t GetLayerMask() const { return mLayerMask; }
    const VariableMap& GetVariableMap() const { return mVariablesByName; }
    const std::vector<VariablePtr>& GetVariables() const { return mVariables; }
    VariablePtr GetVariable(const std::string& name) const;
    const GraphList& GetGraphs() const { return mGraphs; }
    // Particle elements are read only while a manager is set: screens without
    // one (plain menus) skip them.
    void SetParticleManager(const std::shared_ptr<KPE::kpeParticleManager>& manager) { mParticleManager = manager; }
    const std::shared_ptr<KPE::kpeParticleManager>& GetParticleManager() const { return mParticleManager; }
    std::shared_ptr<Scene> GetSelf() const { return mSelf.lock(); }
    SectionState GetSectionState() const { return mSectionState; }

private:
    Scene() = default;

    bool LoadFrom(const std::string& name, const std::function<bool(XMLParser&)>& open);
    // A clip of this scene, counted against kMaxClips.
    ClipPtr NewClip(const std::string& name);
    void CountClips(std::size_t count);

    // Readers on the current parser (SceneLoader.cpp).
    bool NextElement(XMLElement& element);
    // Up to the document element, which must be "library" or "scene"; false at the end of input.
    bool ReadDocumentStart(bool library);
    void ReadSections();
    bool IncludeFile(const std::string& path);
    void ExpectEndTag();
    void SkipElementTree();
    // False, with the element skipped whole, when the platform filter excludes it.
    bool PassesOrSkip(const TTransformAttributes& attributes);
    [[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ReadElements(const ClipPtr& container);
    void ReadElement(const XMLElement& element, const ClipPtr& container);
    ClipPtr CreateClipFromElement(const XMLElement& element, const ClipPtr& parent, bool root);
    void ReadModifierElement(const XMLElement& element, const ClipPtr& container);
    void ReadTextElement(const XMLElement& element, const ClipPtr& container);
    void ReadImageElement(const XMLElement& element, const ClipPtr& container);
    void ReadRectElement(const XMLElement& element, const ClipPtr& container, bool framed);
    void ReadValueElement(const XMLElement& element, const ClipPtr& container);
    void ReadParticleElement(const XMLElement& element, const ClipPtr& container);
    void ReadImportElement(const XMLElement& element, const ClipPtr& container);
    void ReadMergeElement(const XMLElement& element, const ClipPtr& container);
    void ReadIncludeElement(const XMLElement& element);
    // A clip placed, coloured and grouped by the attributes, appended to the container.
    ClipPtr AddPlacedClip(const TTransformAttributes& attributes, bool visible, const ClipPtr& container);
    void ReadAnimationElement(const XMLElement& element, const ClipPtr& container);
    void ReadSoundXAudio(const XMLElement& element, const ClipPtr& container);
    // Tracks and named frames go to the container's timeline; without one they are read and dropped.
    void ReadTimelines(const ClipPtr& container);
    // Hands each child start tag to the reader, which reads it through its end tag; up to the parent's end tag.
    void ReadChildElements(const std::function<void(const XMLElement&)>& readStart);
    void ReadTimeline(const XMLElement& element, TKeyframeTrack& track);
    void ReadKeyFrame(TKeyframeAttributes& key);
    void ReadNamedFrames(const std::shared_ptr<TTimeAnimation>& timeline);
    void ReadVariables();
    void ReadVariableMerge(const XMLElement& element);
    void AddVariable(const std::string& name, const VariablePtr& variable);
    void ReadGraph(const XMLElement& element);
    void ReadGraphNode(const XMLElement& element, TGraphNode& node);
    // Another scene loaded from the path with this scene's particle manager;
    // empty when the file is missing or fails to load.
    std::shared_ptr<Scene> LoadOtherScene(const std::string& path);

    GraphList mGraphs;
    ClipPtr mRoot;
    ClipPtr mLibrary;
    std::weak_ptr<Scene> mSelf;
    std::shared_ptr<KPE::kpeParticleManager> mParticleManager;
    VariableMap mVariablesByName;
    std::vector<VariablePtr> mVariables;
    std::shared_ptr<XMLParser> mParser;
    std::uint32_t mLayerMask = 0xFFFFFFFFu;
    SectionState mSectionState = kSectionIdle;
    bool mLoaded = false;
    std::string mLastError;
};

} // namespace Vela
