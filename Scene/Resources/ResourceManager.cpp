/*
 * Implements the manager's look-ups, its loading and its group cursor. A request finds a record by
 * id, or defines one from a bare path; LoadImageRecord, LoadFont and LoadSound then read files
 * outside the locks and install the result under LoadingScope. Group loading is StartLoadGroup
 * followed by repeated LoadNextResource calls, which walk mGroupLists[mLoadGroup] with mNextEntry
 * and skip records already loaded; LoadGroupNow runs that loop to its end. Decode-ahead puts image
 * and sound files into mDecodeAhead so that later loads can take them already decoded. Errors go
 * to mErrorText, record failures to mFailed, and a refused picture sets mGroupStopped.
 */
#include "Scene/Resources/ResourceManager.h"

#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/ParticleFactory.h"
#include "Base/ResourceLoadHost.h"
#include "Base/ResourceSoundLoader.h"
#include "Base/Text/StringUtils.h"
#include "Base/Xml/XMLParser.h"
#include "Renderer/Image.h"
#include "Renderer/ImageTexture.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"
#include "Renderer/RendererLock.h"
#include "Renderer/SimpleFont.h"
#include "Scene/SceneServices.h"

#include <algorithm>
#include <mutex>

namespace Vela {

namespace {

// The lock order of every load: the renderer's lock, then the loading lock.
class LoadingScope {
public:
    // Members are built before the body runs, so mRendererLock is already held when the loading
    // lock is locked here. On destruction the body unlocks the loading lock first, and the
    // renderer lock goes afterwards with its member.
    explicit LoadingScope(CriticalSection& loadLock) : mLoadLock(loadLock) { mLoadLock.lock(); }
    ~LoadingScope() { mLoadLock.unlock(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    RendererLock mRendererLock;
    CriticalSection& mLoadLock;
};

} // namespace

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager()
{
    // Shutdown order: the prefetch thread and the background loader are joined before any table is
    // touched, because both read records. Then the groups are dropped and the image, sound and
    // font records are unloaded under both locks; the empty group name matches every record.
    JoinPrefetch();
    StopBackgroundLoading();
    mGroups.Clear();
    LoadingScope scope(mLoadLock);
    CriticalSectionLock lock(mMutex);
    UnloadGroupInMap(mImageMap, "");
    UnloadGroupInMap(mSoundMap, "");
    UnloadGroupInMap(mFontMap, "");
}

void ResourceManager::SetSoundLoader(std::weak_ptr<ResourceSoundLoader> loader) { mSoundLoader = std::move(loader); }
void ResourceManager::SetParticleFactory(std::shared_ptr<ParticleFactory> factory)
{
    mParticleFactory = std::move(factory);
}
void ResourceManager::SetLoadHost(std::weak_ptr<ResourceLoadHost> host) { mLoadHost = std::move(host); }

// ---------------------------------------------------------------- errors

void ResourceManager::SetError(const std::string& message, const DefinitionContext* context)
{
    std::string text = message;
    if (context && context->mParser) {
        text = "ResourceManager::" + message;
        const int line = context->mParser->GetCurrentLineNum();
        if (line > 0)
            text += " on Line " + std::to_string(line);
        const std::string file = context->mParser->GetFileName();
        if (!file.empty())
            text += " in File '" + file + "'";
    }
    LOG_WARNING("%s", text.c_str());
    // Only the stored text needs mMutex; each call overwrites it, so it holds the latest message
    // only.
    CriticalSectionLock lock(mMutex);
    mErrorText = text;
}

std::string ResourceManager::GetErrorText() const
{
    CriticalSectionLock lock(mMutex);
    return mErrorText;
}

bool ResourceManager::HadError() const
{
    CriticalSectionLock lock(mMutex);
    return mFailed;
}

SoundRes* ResourceManager::FindSoundRecord(const std::string& id) const
{
    CriticalSectionLock lock(mMutex);
    const auto found = mSoundMap.find(id);
    return found == mSoundMap.end() ? nullptr : found->second.get();
}

// ---------------------------------------------------------------- look-up

ImageRes* ResourceManager::FindImageRecord(const std::string& id) const
{
    // An empty id matches nothing, not even a record with an empty path.
    if (id.empty())
        return nullptr;
    CriticalSectionLock lock(mMutex);
    const auto found = mImageMap.find(id);
    if (found != mImageMap.end())
        return found->second.get();
    // With no exact id, the id is taken as a path with its extension dropped: "images/ship.png"
    // becomes "images/ship" and matches a record whose path is "images/ship" or "images/ship.jpg".
    // A matching record that already holds an image wins; otherwise the first match in id order is
    // returned.
    const std::string path = RemoveExtension(id);
    ImageRes* first = nullptr;
    for (const auto& [key, record] : mImageMap) {
        if (!PathsEqual(record->mPath, path) && !PathsEqual(RemoveExtension(record->mPath), path))
            continue;
        if (record->mImage)
            return record.get();
        if (!first)
            first = record.get();
    }
    return first;
}

FontRes* ResourceManager::FindFontRecord(const std::string& id) const
{
    CriticalSectionLock lock(mMutex);
    const auto found = mFontMap.find(id);
    return found == mFontMap.end() ? nullptr : found->second.get();
}


bool ResourceManager::HasImage(const std::string& id) const
{
    CriticalSectionLock lock(mMutex);
    return mImageMap.count(id) != 0;
}

std::shared_ptr<Image> ResourceManager::GetImage(const std::string& id, bool noAlphaFile)
{
    if (id.empty())
        return nullptr;
    // A known record is loaded or returned without retrying a failed load; an unknown id is first
    // defined from its path.
    if (ImageRes* record = FindImageRecord(id))
        return LoadImageRecord(*record, noAlphaFile, false);
    return DefineAndLoadImage(id, noAlphaFile);
}

Image* ResourceManager::GetImagePtr(const std::string& id) { return GetImage(id).get(); }

std::shared_ptr<Image> ResourceManager::GetImageShared(const std::string& id)
{
    // Exact id: the record keeps its image, as with GetImage.
    if (HasImage(id))
        return LoadImageRecord(*FindImageRecord(id), false, false);
    // Otherwise the record is matched by path or defined from the path, and after loading it is
    // made to drop its image.
    ImageRes* record = FindImageRecord(id);
    std::shared_ptr<Image> image = record ? LoadImageRecord(*record, false, false) : DefineAndLoadImage(id, false);
    // A record defined from the path is found again by the id without its extension.
    if (!record)
        record = FindImageRecord(RemoveExtension(id));
    if (record) {
        // The caller becomes the image's only owner.
        LoadingScope scope(mLoadLock);
        record->Unload();
        SceneImagesChanged();
    }
    return image;
}

std::shared_ptr<Image> ResourceManager::DefineAndLoadImage(const std::string& id, bool noAlphaFile)
{
    ImageRes* record = DefineImageFromPath(id);
    return record ? LoadImageRecord(*record, noAlphaFile, false) : nullptr;
}

Font* ResourceManager::GetFont(const std::string& id)
{
    FontRes* record = FindFontRecord(id);
    if (!record)
        return nullptr;
    {
        LoadingScope scope(mLoadLock);
        // The font and its failure flag belong to the loading lock, so they are read under it. A
        // failed font returns null with no new attempt.
        if (record->mFont || record->mLoadFailed)
            return record->mFont.get();
    }
    // Called with no lock held, because LoadFont reads the file first and takes LoadingScope
    // itself. If two callers both load, the font installed first stays.
    LoadFont(*record);
    // Read again under the lock: the font may have been installed by this call or by another
    // thread, or it may still be null after a failure.
    LoadingScope scope(mLoadLock);
    return record->mFont.get();
}

Font* ResourceManager::GetDefaultFont()
{
    // "FONT_DEFAULT" is tried first; failing that, the font whose id sorts first in the map is
    // loaded on demand.
    if (Font* font = GetFont("FONT_DEFAULT"))
        return font;
    std::string first;
    {
        CriticalSectionLock lock(mMutex);
        if (mFontMap.empty())
            return nullptr;
        // The id is copied out so that mMutex is released before GetFont takes the loading lock.
        first = mFontMap.begin()->first;
    }
    return GetFont(first);
}

std::shared_ptr<KPE::kpeParticleSystem> ResourceManager::CreateParticleSystem(const std::string& id)
{
    std::shared_ptr<KPE::kpeParticleSystem> prototype;
    {
        CriticalSectionLock lock(mMutex);
        const auto found = mParticleMap.find(id);
        if (found == mParticleMap.end())
            return nullptr;
        // Only the prototype pointer is copied under mMutex; the factory makes the copy after the
        // lock is released.
        prototype = found->second->mParticleSystem;
    }
    // Null when the record has no prototype or no factory was set; otherwise each call asks the
    // factory for a fresh copy of the prototype.
    if (!prototype || !mParticleFactory)
        return nullptr;
    return mParticleFactory->Copy(*prototype);
}

int ResourceManager::GetSoundId(const std::string& id)
{
    // -1 stands for no sound: an empty id, an unknown id whose path defines no record, and an
    // unloaded record all give -1.
    if (id.empty())
        return -1;
    SoundRes* record = FindSoundRecord(id);
    if (!record)
        record = DefineSoundFromPath(id);
    if (!record)
        return -1;
    // Sound load state belongs to the loading lock. A sound already loaded or already marked
    // failed is not loaded again, so a failed one keeps returning -1. With no sound loader the
    // record is left unmarked and is tried again next time.
    CriticalSectionLock loading(mLoadLock);
    if (record->mSoundId == -1 && !record->mLoadFailed)
        LoadSound(*record);
    return record->mSoundId;
}

void ResourceManager::ThrowNotFound(const char* kind, const std::string& id)
{
    // The exception carries the text that SetError has just stored and logged.
    SetError(StrFormat("%s resource not found: %s", kind, id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundIdOrThrow(const std::string& id)
{
    SoundRes* record = FindSoundRecord(id);
    // Throws only for an unknown id. A known sound returns its current id, which stays -1 until
    // the sound has been loaded elsewhere.
    if (!record)
        ThrowNotFound("Sound", id);
    CriticalSectionLock loading(mLoadLock);
    return record->mSoundId;
}

std::string ResourceManager::GetMusicFileOrThrow(const std::string& id)
{
    {
        // Music is not loaded by the manager, and group loads skip it; only the path is handed
        // out.
        CriticalSectionLock lock(mMutex);
        const auto found = mMusicMap.find(id);
        if (found != mMusicMap.end())
            return found->second->mPath;
    }
    ThrowNotFound("Music", id);
}

Font* ResourceManager::GetFontOrThrow(const std::string& id)
{
    // Only an unknown id throws; a known font that fails to load returns null from GetFont.
    if (!FindFontRecord(id))
        ThrowNotFound("Font", id);
    return GetFont(id);
}

std::shared_ptr<KPE::kpeParticleSystem> ResourceManager::GetParticleOrThrow(const std::string& id)
{
    std::shared_ptr<KPE::kpeParticleSystem> system = CreateParticleSystem(id);
    // Throws for an unknown id and also for a known one with no prototype or no factory, because
    // CreateParticleSystem gives null in all three cases.
    if (!system)
        ThrowNotFound("Particle", id);
    return system;
}

// ---------------------------------------------------------------- loading

// The record's own state is the loading lock's: looking at it needs no
// renderer lock (which a frame holds for its whole length), so a load waits
// for the frame only to install its pixels.
std::shared_ptr<Image> ResourceManager::LoadImageRecord(ImageRes& record, bool noAlphaFile, bool retryFailed)
{
    {
        CriticalSectionLock loading(mLoadLock);
        // An image that did not load is not decoded again on every request,
        // and one whose file was refused not even by a group load (whatever
        // its image, which may stand for it as loaded, says).
        if (record.mLoadFailed && !retryFailed)
            return nullptr;
        // FinishImageLoad handles the refusal again: the record is marked failed, the error is
        // recorded and the current group stops.
        if (record.mRefused) {
            FinishImageLoad(record);
            return nullptr;
        }
        // A valid texture is returned at once, and the atlas placement is dropped as
        // FinishImageLoad does once a texture is in place.
        if (record.mImage && record.mImage->IsTextureValid()) {
            record.mAtlasInfo.reset();
            return record.mImage;
        }
    }
    // LoadImage does its decoding outside the loading lock, so the lock is released before the
    // call and taken again to read the installed image.
    if (!LoadImage(record, noAlphaFile))
        return nullptr;
    CriticalSectionLock loading(mLoadLock);
    return record.mImage;
}

// The file is decoded without any lock (or taken decoded from the decode-ahead
// workers); only installing the pixels holds the renderer's lock and the
// loading lock. Two threads loading one record both decode, and the second to
// install finds the image loaded and keeps it.
bool ResourceManager::LoadImage(ImageRes& record, bool noAlphaFile)
{
    // An atlas piece whose atlas has no texture yet: the atlas file is read
    // and decoded here, before any lock.
    const AtlasTextureRead atlas = ReadAtlasTextureFor(record);
    std::shared_ptr<Image> image;
    bool installNow = false;
    {
        CriticalSectionLock loading(mLoadLock);
        image = record.mImage;
        // installNow: the record already has an image object that is either loaded or an atlas
        // piece, so no file of its own needs decoding before the locks are taken.
        installNow = image && (image->IsTextureValid() || record.mAtlasInfo);
    }
    if (installNow) {
        LoadingScope scope(mLoadLock);
        // Checked again under both locks, because another thread may have installed the texture
        // since the check above.
        bool loaded = record.mImage && record.mImage->IsTextureValid();
        if (!loaded && record.mImage && record.mAtlasInfo) {
            // The atlas texture read before the locks is placed into the piece here.
            loaded = LoadAtlasPiece(record, atlas);
            // Back to the image's own file, drawn whole rather than as a piece.
            if (!loaded)
                record.mImage->ClearAtlasPlacement();
        }
        if (loaded)
            return FinishImageLoad(record);
        // A piece whose atlas failed falls through, and its existing image object is reused as the
        // decoder of its own file.
        image = record.mImage;
    }
    const std::string alphaPath = AlphaPathFor(record.mPath, noAlphaFile);
    std::shared_ptr<Image> decoder;
    DecodedImageFile file;
    // The background loader decodes later pictures while it waits for this one.
    const bool decodedAhead = mDecodeAhead.Take(ImageDecodeAhead::KeyFor(record.mPath, alphaPath), decoder, file,
                                                mPreloader.IsWorkerThread());
    // Take hands over a decoder and file that a worker prepared for the same path pair, when one
    // is waiting. Otherwise the file is decoded here on the calling thread, into the record's
    // existing image object or into a new one from the renderer.
    if (!decodedAhead) {
        decoder = image ? image : NewImage(record.mPath);
        if (decoder)
            file = decoder->DecodeFile(record.mPath.c_str(), alphaPath.c_str());
    }
    LoadingScope scope(mLoadLock);
    if (record.mImage && record.mImage->IsTextureValid())
        return FinishImageLoad(record);
    // When the record already has an image object, the decoded file goes into that object and any
    // worker's decoder object is dropped.
    if (!record.mImage)
        record.mImage = decoder;
    // A failed upload leaves the texture marked invalid, which FinishImageLoad turns into a load
    // failure.
    if (record.mImage && !record.mImage->LoadDecoded(file))
        record.mImage->SetTextureValid(false);
    // The refusal comes from this decode's result, so a later decode that is not refused clears
    // it.
    record.mRefused = file.mRefused;
    return FinishImageLoad(record);
}

// Under the loading lock.
bool ResourceManager::FinishImageLoad(ImageRes& record)
{
    // Called on every outcome, so the scene hears of the change even when the load fails.
    SceneImagesChanged();
    if (record.mRefused) {
        // Decoding another picture would only add to a start that fails:
        // the group stops here.
        record.mLoadFailed = true;
        LOG_WARNING("image %s (%s) was refused; its group stops", record.mId.c_str(), record.mPath.c_str());
        SetError(StrFormat("Failed to load image: %s", record.mPath.c_str()));
        CriticalSectionLock lock(mMutex);
        // mGroupStopped makes the next LoadNextResource return false and so ends the group;
        // StartLoadGroup clears it.
        mGroupStopped = true;
        return false;
    }
    if (!record.mImage) {
        record.mLoadFailed = true;
        return false;
    }
    record.mAtlasInfo.reset();
    record.mImage->SetResource(&record);
    // Cel size is the image divided by the grid: a 256x64 image with 4 columns and 1 row gives
    // 64x64 cels.
    record.mCelWidth = record.mImage->GetWidth() / static_cast<float>(record.mCols);
    record.mCelHeight = record.mImage->GetHeight() / static_cast<float>(record.mRows);
    record.mLoadFailed = !record.mImage->IsTextureValid();
    if (record.mLoadFailed) {
        LOG_WARNING("image %s (%s) did not load", record.mId.c_str(), record.mPath.c_str());
        // The group's failure then names the file, as for fonts and sounds.
        SetError(StrFormat("Failed to load image: %s", record.mPath.c_str()));
    }
    return !record.mLoadFailed;
}

std::shared_ptr<Image> ResourceManager::NewImage(const std::string& path)
{
    const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
    // Without a renderer there is no image object, and the caller then has no decoder.
    std::shared_ptr<Image> image = renderer ? renderer->CreateImage() : nullptr;
    if (!image)
        LOG_ERROR("no image object for %s: no renderer", path.c_str());
    return image;
}

// Without an alpha companion the image is its own alpha file: font pictures
// are coverage maps whose grey becomes their alpha.
std::string ResourceManager::AlphaPathFor(const std::string& path, bool noAlphaFile)
{
    std::string alphaPath = path;
    if (noAlphaFile)
        return alphaPath;
    // The companion name puts "_" before the file's extension, so "img/ship.png" gives
    // "img/ship_.png". A dot that appears only in a folder name does not count: "a.b/ship" gives
    // "a.b/ship_".
    const std::size_t dot = alphaPath.rfind('.');
    const std::size_t separator = alphaPath.find_last_of("/\\");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        alphaPath.insert(dot, "_");
    else
        alphaPath += "_";
    return alphaPath;
}

void ResourceManager::DecodeGroupsAhead(const std::vector<std::string>& names)
{
    std::vector<ImageRes*> records;
    std::vector<SoundRes*> sounds;
    {
        // Only image and sound records are collected, and names with no group list are skipped.
        CriticalSectionLock lock(mMutex);
        for (const std::string& name : names) {
            const auto list = mGroupLists.find(name);
            if (list == mGroupLists.end())
                continue;
            for (BaseRes* record : list->second) {
                if (record->mType == BaseRes::kImage)
                    records.push_back(static_cast<ImageRes*>(record));
                else if (record->mType == BaseRes::kSound)
                    sounds.push_back(static_cast<SoundRes*>(record));
            }
        }
    }
    // With nothing to decode, the pak listing is not refreshed.
    if (records.empty() && sounds.empty())
        return;
    // The groups see the files as they are when their loading starts.
    PakRefreshListing();
    QueueDecodeAhead(records);
    // Sound effects are read and decoded ahead the same way.
    if (const std::shared_ptr<ResourceSoundLoader> loader = mSoundLoader.lock()) {
        // mSoundId and mLoadFailed belong to the loading lock; only sounds that are neither loaded
        // nor failed are queued.
        CriticalSectionLock loading(mLoadLock);
        for (SoundRes* sound : sounds)
            if (sound->mSoundId == -1 && !sound->mLoadFailed)
                mDecodeAhead.QueueSound(loader, sound->mPath);
    }
}

void ResourceManager::QueueDecodeAhead(const std::vector<ImageRes*>& records, bool holdLog)
{
    const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
    // With no renderer no image objects can be made, so nothing is queued.
    if (!renderer)
        return;
    CriticalSectionLock loading(mLoadLock);
    for (ImageRes* record : records) {
        // Loaded images and atlas pieces are not read from their own files,
        // nor refused ones again.
        if ((record->mImage && record->mImage->IsTextureValid()) || record->mAtlasInfo || record->mRefused)
            continue;
        // Each file gets a fresh renderer image object as its decoder. It is queued with its alpha
        // companion path, so only a LoadImage call with noAlphaFile false builds the matching key
        // and takes it.
        mDecodeAhead.Queue(renderer->CreateImage(), record->mPath, AlphaPathFor(record->mPath, false), holdLog);
    }
}

void ResourceManager::PrefetchGroupImages(std::vector<std::string> manifests, std::vector<std::string> groups)
{
    // The previous prefetch thread is joined before mPrefetch is reassigned, because assigning to
    // a joinable std::thread terminates the program.
    JoinPrefetch();
    // The folders are copied on the calling thread and applied to the scratch manager inside the
    // thread.
    const std::string atlasFolder = mAtlasFolder;
    const std::string atlasTextureFolder = mAtlasTextureFolder;
    mPrefetch = std::thread([this, manifests = std::move(manifests), groups = std::move(groups), atlasFolder,
                             atlasTextureFolder] {
        // records points into scratch, which lives until the lambda returns, so it outlasts the
        // QueueDecodeAhead call below.
        ResourceManager scratch;
        std::vector<ImageRes*> records;
        {
            // The real reading logs its own lines in its own time.
            HeldLogLines dropped;
            const LogHold hold(dropped);
            for (const std::string& manifest : manifests)
                if (!scratch.LoadManifest(manifest))
                    return;
            scratch.SetAtlasFolder(atlasFolder);
            scratch.SetAtlasTextureFolder(atlasTextureFolder);
            for (const std::string& group : groups)
                scratch.LoadGroupAtlases(group);
            // The scratch manager's private tables are reached directly; its own mMutex guards
            // them just as in a normal look-up.
            CriticalSectionLock lock(scratch.mMutex);
            for (const std::string& group : groups) {
                const auto list = scratch.mGroupLists.find(group);
                if (list == scratch.mGroupLists.end())
                    continue;
                for (BaseRes* record : list->second)
                    if (record->mType == BaseRes::kImage)
                        records.push_back(static_cast<ImageRes*>(record));
            }
        }
        // Into this manager's decoders: its own records, read later from the
        // same manifests, name the same files. Their lines wait for the loads
        // that take them (a picture never asked for logs nothing).
        QueueDecodeAhead(records, true);
    });
}

void ResourceManager::JoinPrefetch()
{
    if (mPrefetch.joinable())
        mPrefetch.join();
}

void ResourceManager::DropDecodedAhead() { mDecodeAhead.Clear(); }

bool ResourceManager::LoadSound(SoundRes& record)
{
    const std::shared_ptr<ResourceSoundLoader> sounds = mSoundLoader.lock();
    if (!sounds)
        return false;
    // A slot is taken before any reading; when none is free, the record is left as it is and may
    // be tried again later.
    const int slot = sounds->GetFreeSoundId();
    if (slot < 0) {
        LOG_WARNING("no free sound slot for %s", record.mPath.c_str());
        return false;
    }
    // A sound decoded ahead for this path is used when one is waiting; otherwise the loader reads
    // the file itself.
    const std::shared_ptr<PreparedSound> prepared = mDecodeAhead.TakeSound(record.mPath);
    if (prepared ? sounds->LoadPreparedSound(slot, record.mPath, *prepared) : sounds->LoadSound(slot, record.mPath)) {
        record.mSoundId = slot;
        return true;
    }
    SetError(StrFormat("Failed to load sound: %s", record.mPath.c_str()));
    record.mSoundId = -1;
    record.mLoadFailed = true;
    return true;
}

bool ResourceManager::LoadFont(FontRes& record)
{
    auto font = std::make_shared<SimpleFont>();
    font->SetCorrectionScale(record.mCorScaleX, record.mCorScaleY);
    font->SetUpperCase(record.mUpper);
    font->SetFiltering(record.mFiltering);
    font->SetCorrectCharWidths(record.mCorrectCharWidths);
    font->SetName(record.mId);
    // The font's pictures come through GetImage with noAlphaFile set, so each picture is its own
    // alpha file and becomes an ordinary image record of the manager.
    font->SetImageSource([this](const std::string& path) { return GetImage(path, true); });
    // Read (and its pictures decoded) before any lock is taken; only the
    // finished font is installed under the locks.
    const bool loaded = font->Load(&record, record.mPath);
    LoadingScope scope(mLoadLock);
    if (!loaded) {
        SetError(StrFormat("Failed to load font: %s", record.mPath.c_str()));
        record.mLoadFailed = true;
        return false;
    }
    // Another thread finished the same font first: its font stays.
    if (record.mFont)
        return true;
    font->SetPath(record.mPath);
    record.mFont = std::move(font);
    record.mLoadFailed = false;
    return true;
}

bool ResourceManager::LoadAtlasTexture(ImageTexture& texture, const std::string& name, int w, int h,
                                       bool highQuality)
{
    // highQuality reaches the texture as 1 or 0.
    return texture.Load(name, w, h, highQuality ? 1 : 0);
}

// ---------------------------------------------------------------- groups

void ResourceManager::StartLoadGroup(const std::string& name)
{
    // Images are looked up in the listing of their folders: a group load sees
    // the files as they are when it starts.
    PakRefreshListing();
    CriticalSectionLock lock(mMutex);
    // A new run resets the error text and both failure flags, so HadError and GetErrorText
    // describe only this group.
    mErrorText.clear();
    mFailed = false;
    mGroupStopped = false;
    mLoadGroup = name;
    mHasLoadGroup = true;
    // operator[] creates an empty list for an unknown name, so LoadNextResource finds it and ends
    // at once.
    mGroupLists[name];
    mNextEntry = 0;
    // The group counts as started from here, whether or not its loading completes.
    mLoadedGroups.insert(name);
}

bool ResourceManager::LoadNextResource()
{
    // Checked once per call; a stop requested while the loop is running takes effect at the next
    // call.
    if (mPreloader.IsAborted())
        return false;
    while (true) {
        BaseRes* record = nullptr;
        {
            CriticalSectionLock lock(mMutex);
            // The cursor is read and advanced under mMutex, and the record is handled after the
            // lock is released, so each entry goes to one caller only.
            if (!mHasLoadGroup || mGroupStopped)
                return false;
            const std::vector<BaseRes*>& list = mGroupLists[mLoadGroup];
            if (mNextEntry >= list.size())
                return false;
            record = list[mNextEntry++];
        }
        // Music and particle records have nothing to load; the loop moves on without counting them
        // as a step.
        if (record->mType == BaseRes::kMusic || record->mType == BaseRes::kParticle)
            continue;
        {
            CriticalSectionLock loading(mLoadLock);
            // Loaded sounds and fonts are skipped. Images always go on to LoadRecord, where
            // LoadImageRecord returns early for one that is already loaded.
            if (record->mType == BaseRes::kSound && static_cast<SoundRes*>(record)->mSoundId != -1)
                continue;
            if (record->mType == BaseRes::kFont && static_cast<FontRes*>(record)->mFont)
                continue;
        }
        LoadRecord(*record);
        // true means one record was tried, whatever its outcome.
        return true;
    }
}

void ResourceManager::LoadRecord(BaseRes& record)
{
    bool ok = true;
    if (record.mType == BaseRes::kImage) {
        // retryFailed is true, so a group load tries again an image whose earlier load failed; a
        // refused file is still not decoded again.
        ok = LoadImageRecord(static_cast<ImageRes&>(record), false, true) != nullptr;
    } else if (record.mType == BaseRes::kSound) {
        CriticalSectionLock loading(mLoadLock);
        auto& sound = static_cast<SoundRes&>(record);
        // ok needs both LoadSound's result and a real slot id.
        ok = LoadSound(sound) && sound.mSoundId >= 0;
    } else if (record.mType == BaseRes::kFont) {
        ok = LoadFont(static_cast<FontRes&>(record));
    }
    if (ok)
        return;
    CriticalSectionLock lock(mMutex);
    mFailed = true;
}

bool ResourceManager::LoadGroupNow(const std::string& name)
{
    {
        CriticalSectionLock lock(mMutex);
        mErrorText.clear();
        // An unknown name fails before anything starts, so mLoadGroup and the cursor keep their
        // state; the error text is cleared either way.
        if (mGroupLists.find(name) == mGroupLists.end())
            return false;
    }
    StartLoadGroup(name);
    // Runs the cursor to its end on this thread; it stops early at a refused image or an abort.
    while (LoadNextResource()) {
    }
    CriticalSectionLock lock(mMutex);
    // mFailed also covers a refused image, because its failed load reaches LoadRecord as a null
    // image.
    if (mFailed || mPreloader.IsAborted())
        return false;
    mLoadedGroups.insert(name);
    return true;
}

template <class Record>
void ResourceManager::UnloadGroupInMap(RecordMap<Record>& map, const std::string& name)
{
    // An empty name matches every record. Each matched record is unloaded and its failure flag
    // cleared, so its next request tries the load again.
    for (auto& entry : map)
        if (name.empty() || entry.second->mResGroup == name) {
            entry.second->Unload();
            entry.second->mLoadFailed = false;
        }
    SceneImagesChanged();
}

int ResourceManager::UnloadGroup(const std::string& name)
{
    // The renderer lock and the loading lock are taken before mMutex, the same order the
    // destructor uses.
    LoadingScope scope(mLoadLock);
    CriticalSectionLock lock(mMutex);
    UnloadGroupInMap(mImageMap, name);
    UnloadGroupInMap(mSoundMap, name);
    UnloadGroupInMap(mFontMap, name);
    UnloadGroupInMap(mMusicMap, name);
    UnloadGroupInMap(mParticleMap, name);
    // Returns 1 when the group had been started and 0 otherwise; the records are unloaded either
    // way.
    return static_cast<int>(mLoadedGroups.erase(name));
}

int ResourceManager::CountGroupResources(const std::string& name) const
{
    CriticalSectionLock lock(mMutex);
    // An empty name counts every image, sound and font record, including those defined from bare
    // paths that join no group list. Music and particle records are not counted in either case.
    if (name.empty())
        return static_cast<int>(mImageMap.size() + mSoundMap.size() + mFontMap.size());
    const auto list = mGroupLists.find(name);
    if (list == mGroupLists.end())
        return 0;
    return static_cast<int>(std::count_if(list->second.begin(), list->second.end(), [](const BaseRes* record) {
        return record->mType == BaseRes::kImage || record->mType == BaseRes::kSound ||
               record->mType == BaseRes::kFont;
    }));
}

bool ResourceManager::IsGroupStarted(const std::string& name) const
{
    CriticalSectionLock lock(mMutex);
    return mLoadedGroups.count(name) != 0;
}

std::shared_ptr<cResInstance> ResourceManager::GetResourceGroup(const std::string& name)
{
    // A live instance is shared. A new one is made only after every holder has released the old
    // one, and each new one adds a holder to the group.
    if (std::shared_ptr<cResInstance> live = mGroups.FindInstance(name))
        return live;
    // weak_from_this is empty unless the manager itself is owned by a shared_ptr.
    const std::shared_ptr<cResGroup> group = mGroups.FindOrCreate(name, weak_from_this());
    group->AddHolder();
    auto instance = std::make_shared<cResInstance>(group);
    mGroups.RememberInstance(name, instance);
    return instance;
}

std::shared_ptr<cResGroup> ResourceManager::AcquireGroup(const std::string& name)
{
    const std::shared_ptr<cResGroup> group = mGroups.FindOrCreate(name, weak_from_this());
    group->AddHolder();
    return group;
}

int ResourceManager::StartBackgroundPreload() { return mPreloader.Start(*this); }

void ResourceManager::StopBackgroundLoading()
{
    JoinPrefetch();
    // The prefetch thread is joined first, because it queues into the decoders. The loader is
    // stopped next, and only then are the files nobody took cleared.
    mPreloader.Stop();
    mDecodeAhead.Clear();
}

bool ResourceManager::LoadGroupThroughHost(const std::string& name)
{
    if (const std::shared_ptr<ResourceLoadHost> host = mLoadHost.lock())
        return host->LoadResourceGroup(name);
    // With no live host, the group loads here and synchronously, through the manager's own cursor.
    return LoadGroupNow(name);
}

void ResourceManager::LoadGroupOnThisThread(cResGroup& group)
{
    // The manager's load cursor serves one group at a time.
    mPreloader.WaitWhileBusy();
    if (group.IsLoaded())
        return;
    const bool loaded = LoadGroupThroughHost(group.GetName());
    if (!loaded)
        LOG_WARNING("resource group %s did not load completely", group.GetName().c_str());
    // A group that loaded only in part is stored as not loaded and is still taken off the queue.
    group.SetLoaded(loaded);
    group.SetQueued(false);
}

// ---------------------------------------------------------------- atlases

void ResourceManager::SetAtlasFolder(const std::string& folder) { mAtlasFolder = WithTrailingSlash(folder); }
void ResourceManager::SetAtlasTextureFolder(const std::string& folder)
{
    mAtlasTextureFolder = WithTrailingSlash(folder);
}

} // namespace Vela
