// The resource manager: every image, sound, font, music track and particle
// effect of the game by its upper-case id, learnt from XML manifests, loaded
// group by group or on first request, and handed out by id. Manifests are
// read in ResourceManagerManifest.cpp, atlases in ResourceManagerAtlases.cpp.
//
// Threads and locks. Manifests are read and groups prepared on the main
// thread; the background loader (ResourcePreloader) loads groups on its own
// thread while the main thread keeps drawing and may request resources too.
//   - mMutex guards the manager's tables: the record maps, the group lists,
//     the load cursor, the started groups, the error text and flags. It is
//     held only briefly and no other lock is taken while it is held.
//   - the loading lock guards the loaded objects inside the records and
//     serialises sound loads and the installing of images and fonts. Image
//     and font installs take the renderer's lock first and the loading lock
//     second, on every thread, so the two locks are always taken in one order.
//     Image files and fonts are read and decoded before either lock is taken
//     (by the loading thread, or ahead of it by the decode workers,
//     ImageDecodeAhead), so a frame holding the renderer's lock never waits
//     for a decode and the loading thread waits only to install the results.
// Records defined on the spot from a bare path (an id that no manifest
// defines) join no group list: they stay loaded until the manager goes.
#pragma once

#include "Base/Threads/CriticalSection.h"
#include "Scene/Resources/FontRes.h"
#include "Scene/Resources/ImageDecodeAhead.h"
#include "Scene/Resources/ImageRes.h"
#include "Scene/Resources/ParticleRes.h"
#include "Scene/Resources/ResourceGroupRegistry.h"
#include "Scene/Resources/ResourceManagerException.h"
#include "Scene/Resources/ResourcePreloader.h"
#include "Scene/Resources/SoundRes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Vela {

class Font;
class Image;
class ImageTexture;
class ParticleFactory;
class ResourceLoadHost;
class ResourceSoundLoader;
class XMLElement;
class XMLParser;

class ResourceManager : public std::enable_shared_from_this<ResourceManager> {
public:
    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Services the manager works with; each may be absent.
    void SetSoundLoader(std::weak_ptr<ResourceSoundLoader> loader);
    void SetParticleFactory(std::shared_ptr<ParticleFactory> factory);
    void SetLoadHost(std::weak_ptr<ResourceLoadHost> host);
    std::shared_ptr<ResourceLoadHost> GetLoadHost() const { return mLoadHost.lock(); }

    // Manifests. False when the file is missing or its structure is broken
    // (wrong root, unknown section or element, an XML error); definitions read
    // before the break stay. A bad single definition (duplicate id, unknown
    // animation type, missing particle file) is logged and skipped.
    bool LoadManifest(const std::string& fileName);
    // The same over a manifest held in memory; `name` appears in messages.
    bool LoadManifestBuffer(std::vector<std::uint8_t> bytes, const std::string& name);
    std::string GetErrorText() const;
    bool HadError() const;
    ImageRes* DefineImageFromPath(const std::string& path);

    // Look-up.
    std::shared_ptr<Image> GetImage(const std::string& id, bool noAlphaFile = false);
    Image* GetImagePtr(const std::string& id);
    std::shared_ptr<Image> GetImageShared(const std::string& id);
    bool HasImage(const std::string& id) const;
    ImageRes* FindImageRecord(const std::string& id) const;
    FontRes* FindFontRecord(const std::string& id) const;
    SoundRes* FindSoundRecord(const std::string& id) const;
    // Loads a font that its group did not load (once; a failed font is not retried here).
    Font* GetFont(const std::string& id);
    Font* GetDefaultFont();
    std::shared_ptr<KPE::kpeParticleSystem> CreateParticleSystem(const std::string& id);
    int GetSoundId(const std::string& id);
    int GetSoundIdOrThrow(const std::string& id);
    std::string GetMusicFileOrThrow(const std::string& id);
    Font* GetFontOrThrow(const std::string& id);
    std::shared_ptr<KPE::kpeParticleSystem> GetParticleOrThrow(const std::string& id);

    // Group loading with the manager's cursor (one group at a time).
    void StartLoadGroup(const std::string& name);
    // Loads the next record that needs it; false when the group is done, no
    // group is selected or background loading is being stopped. Every record
    // is tried: a failed one sets the failed flag and loading goes on, but a
    // picture whose file was refused (ImageRes::mRefused) stops the group.
    bool LoadNextResource();
    bool LoadGroupNow(const std::string& name);
    int UnloadGroup(const std::string& name);
    int CountGroupResources(const std::string& name) const;
    // The group was started (and not unloaded since).
    bool IsGroupStarted(const std::string& name) const;

    // Atlases.
    void SetAtlasFolder(const std::string& folder);
    void SetAtlasTextureFolder(const std::string& folder);
    bool LoadGroupAtlases(const std::string& name);

    // Groups and background loading.
    std::shared_ptr<cResInstance> GetResourceGroup(const std::string& name);
    std::shared_ptr<cResGroup> AcquireGroup(const std::string& name);
    int StartBackgroundPreload();
    // Stops and joins the background loader; first step of shutdown.
    void StopBackgroundLoading();
    ResourcePreloader& GetPreloader() { return mPreloader; }
    // One group through the load host (or the manager itself when there is
    // none), after any background run has finished; used by cResGroup.
    void LoadGroupOnThisThread(cResGroup& group);
    // The host's load of a group, or the manager's own when there is no host.
    bool LoadGroupThroughHost(const std::string& name);
    // Has the image files of the groups' records decoded on worker threads
    // while the groups load one record at a time; the background loader's
    // run does this for the groups it is about to load.
    void DecodeGroupsAhead(const std::vector<std::string>& names);
    // Drops decoded files nobody took (a stopped or failed run).
    void DropDecodedAhead();
    // Start-up ahead of its time: on a thread of its own, reads the manifests
    // into a scratch manager (their log lines dropped: the manager reads them
    // again, and logs, when the start-up comes to them) and queues the image
    // files of the named groups for decoding (DecodeGroupsAhead), so that the
    // first screens' pictures decode while the window and its renderer are
    // being made. Changes nothing in this manager but the decoded files its
    // loads may take. A second call waits for the first to finish.
    void PrefetchGroupImages(std::vector<std::string> manifests, std::vector<std::string> groups);

protected:
    virtual bool LoadImage(ImageRes& record, bool noAlphaFile);
    virtual bool LoadFont(FontRes& record);
    virtual bool LoadSound(SoundRes& record);
    virtual bool LoadAtlasTexture(ImageTexture& texture, const std::string& name, int w, int h, bool highQuality);

private:
    // Where new definitions go: the manifest's defaults, or none for a
    // definition from a bare path.
    struct DefinitionContext {
        std::string mGroup;
        std::string mDefaultPath;
        std::string mIdPrefix;
        bool mJoinsGroupList = false;
        XMLParser* mParser = nullptr;
    };
    template <class Record>
    using RecordMap = std::map<std::string, std::unique_ptr<Record>>;

    void SetError(const std::string& message, const DefinitionContext* context = nullptr);
    bool ReadManifest(XMLParser& parser, const std::string& fileName);
    bool ParseManifest(XMLParser& parser, DefinitionContext& context);
    bool ParseResources(XMLParser& parser, DefinitionContext& context);
    bool ParseDefinition(const XMLElement& element, DefinitionContext& context);
    void ParseSetDefaults(const XMLElement& element, DefinitionContext& context);
    bool ParseCommonAttributes(const XMLElement& element, BaseRes& record, const DefinitionContext& context);
    template <class Record>
    Record* Insert(RecordMap<Record>& map, std::unique_ptr<Record> record, const DefinitionContext& context);
    bool ParseImage(const XMLElement& element, const DefinitionContext& context);
    bool ParseSound(const XMLElement& element, const DefinitionContext& context);
    bool ParseMusic(const XMLElement& element, const DefinitionContext& context);
    bool ParseFont(const XMLElement& element, const DefinitionContext& context);
    bool ParseParticle(const XMLElement& element, const DefinitionContext& context);

    std::shared_ptr<Image> LoadImageRecord(ImageRes& record, bool noAlphaFile, bool retryFailed);
    std::shared_ptr<Image> DefineAndLoadImage(const std::string& id, bool noAlphaFile);
    bool FinishImageLoad(ImageRes& record);
    static std::shared_ptr<Image> NewImage(const std::string& path);
    static std::string AlphaPathFor(const std::string& path, bool noAlphaFile);
    // An atlas texture read for a piece before the locks are taken.
    struct AtlasTextureRead {
        std::shared_ptr<AtlasDesc> mDesc;
        std::shared_ptr<ImageTexture> mTexture;
        bool mLoaded = false;
    };
    AtlasTextureRead ReadAtlasTextureFor(ImageRes& record);
    bool LoadAtlasPiece(ImageRes& record, const AtlasTextureRead& read);
    SoundRes* DefineSoundFromPath(const std::string& path);
    void LoadRecord(BaseRes& record);
    template <class Record>
    void UnloadGroupInMap(RecordMap<Record>& map, const std::string& name);
    [[noreturn]] void ThrowNotFound(const char* kind, const std::string& id);

    bool ReadAtlasFile(const std::string& path);
    void QueueDecodeAhead(const std::vector<ImageRes*>& records, bool holdLog = false);
    void JoinPrefetch();
    void PlaceAtlasImage(const std::string& path, const std::vector<std::string>& ids, const AtlasInfo& placement);

    mutable CriticalSection mMutex;
    CriticalSection mLoadLock;
    std::set<std::string> mLoadedGroups;
    RecordMap<ImageRes> mImageMap;
    RecordMap<SoundRes> mSoundMap;
    RecordMap<FontRes> mFontMap;
    RecordMap<BaseRes> mMusicMap;
    RecordMap<ParticleRes> mParticleMap;
    std::string mErrorText;
    bool mFailed = false;
    // A picture was refused since the group started: the group fails at once.
    bool mGroupStopped = false;
    DefinitionContext mManifestContext;
    std::map<std::string, std::vector<BaseRes*>> mGroupLists;
    std::string mLoadGroup;
    bool mHasLoadGroup = false;
    std::size_t mNextEntry = 0;
    ResourceGroupRegistry mGroups;
    std::string mAtlasTextureFolder;
    std::string mAtlasFolder;
    std::weak_ptr<ResourceSoundLoader> mSoundLoader;
    std::shared_ptr<ParticleFactory> mParticleFactory;
    std::weak_ptr<ResourceLoadHost> mLoadHost;
    // Declared before the preloader: the loading thread takes from it until
    // the preloader's destructor has joined that thread.
    ImageDecodeAhead mDecodeAhead;
    // The thread of PrefetchGroupImages; joined before the decoders go.
    std::thread mPrefetch;
    ResourcePreloader mPreloader;
};

} // namespace Vela
