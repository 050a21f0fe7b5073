/*
 * Reads resource manifests into one record map per kind and one load list per group, then loads
 * those records on demand or a group at a time. Parsing goes from ReadManifest through
 * ParseManifest, ParseResources and ParseDefinition to one parser per element kind, and each
 * parser stores its record through Insert. Image, sound and font loads decode outside the locks
 * and install their results under LoadingScope. mMutex guards the maps, group lists, error text
 * and load cursor. A group load is StartLoadGroup, then LoadNextResource until it returns false;
 * image files may be decoded ahead on worker threads.
 */
#include "Framework/ResourceManager.h"

#include "Framework/Log.h"
#include "Framework/Pak.h"
#include "Framework/ParticleFactory.h"
#include "Framework/Paths.h"
#include "Framework/ResourceLoadHost.h"
#include "Framework/ResourceSoundLoader.h"
#include "Framework/Scene/SceneServices.h"
#include "Framework/StringUtils.h"
#include "Framework/UTFReader.h"
#include "Framework/XMLParser.h"
#include "Renderer/Renderer/Image.h"
#include "Renderer/Renderer/ImageTexture.h"
#include "Renderer/Renderer/Renderer.h"
#include "Renderer/Renderer/RendererAccess.h"
#include "Renderer/Renderer/RendererLock.h"
#include "Renderer/Renderer/SimpleFont.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace Vela {

namespace {

// The lock order of every load: the renderer's lock, then the loading lock.
class LoadingScope {
public:
    // The renderer lock member is built before this body runs, so it is held before mLoadLock is
    // locked. On destruction mLoadLock is unlocked first, and the renderer lock is released
    // afterwards.
    explicit LoadingScope(CriticalSection& loadLock) : mLoadLock(loadLock) { mLoadLock.lock(); }
    ~LoadingScope() { mLoadLock.unlock(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    RendererLock mRendererLock;
    CriticalSection& mLoadLock;
};

// Cannot tell an absent attribute from an empty one; the anim check uses HasAttribute where that
// difference matters.
std::string Attribute(const XMLElement& element, const char* name)
{
    std::string value;
    element.GetAttribute(name, value);
    return value;
}

bool HasAttribute(const XMLElement& element, const char* name)
{
    std::string value;
    return element.GetAttribute(name, value);
}

// Returns the fallback both when the attribute is missing and when convert rejects its text, so a
// half-converted value never comes out. For example, rows="x" gives the fallback 1.
template <class T, class Convert>
T AttributeOr(const XMLElement& element, const char* name, T fallback, Convert convert)
{
    std::string text;
    if (!element.GetAttribute(name, text))
        return fallback;
    T value = fallback;
    return convert(text, value) ? value : fallback;
}

int IntAttribute(const XMLElement& element, const char* name, int fallback)
{
    return AttributeOr(element, name, fallback, [](const std::string& t, int& v) { return StringToInt(t, v); });
}

// A text with no number at its start is unreadable and keeps the default.
float FloatAttribute(const XMLElement& element, const char* name, float fallback)
{
    return AttributeOr(element, name, fallback, [](const std::string& t, float& v) {
        char* end = nullptr;
        // Only end is used here. When strtod consumes nothing, end stays at the start, and the
        // value is rejected before StringToFloat runs.
        std::strtod(t.c_str(), &end);
        return end != t.c_str() && StringToFloat(t, v);
    });
}

bool BoolAttribute(const XMLElement& element, const char* name)
{
    return AttributeOr(element, name, false, [](const std::string& t, bool& v) { return StringToBool(t, v); });
}

// Appends to out and never clears it. Every field pushes an entry, even one StringToInt cannot
// read, so "3,x,5" adds three values.
void AppendIntList(const std::string& text, std::vector<int>& out)
{
    std::vector<std::string> fields;
    SplitString(text, fields, ",");
    for (const std::string& field : fields) {
        int value = 0;
        StringToInt(field, value);
        out.push_back(value);
    }
}

// The match is case-sensitive: "Loop" gives -1, which ParseImage turns into kNone plus an
// invalid-animation error.
int AnimationType(const std::string& text)
{
    if (text == "none")
        return ImageAnimation::kNone;
    if (text == "once")
        return ImageAnimation::kOnce;
    if (text == "loop")
        return ImageAnimation::kLoop;
    if (text == "pingpong")
        return ImageAnimation::kPingPong;
    return -1;
}

// An empty folder stays empty, so an unset default path adds nothing in front of paths; "gfx"
// becomes "gfx/".
std::string WithSlash(const std::string& folder) { return folder.empty() ? folder : folder + "/"; }

// Type numbers 0 to 4 print as image, sound, font, music and particle in that order; any other
// number prints "resource".
const char* KindName(int type)
{
    static const char* const kNames[] = {"image", "sound", "font", "music", "particle"};
    return type >= 0 && type <= 4 ? kNames[type] : "resource";
}

} // namespace

ResourceManager::ResourceManager() = default;

// Teardown order: the prefetch thread and the background loader stop first, so no other thread
// reads the maps. Group handles are cleared next. Last, image, sound and font records are unloaded
// under both locks; an empty group name matches every record.
ResourceManager::~ResourceManager()
{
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
// Held weakly. Once the host is gone, LoadGroupThroughHost loads the group directly with
// LoadGroupNow.
void ResourceManager::SetLoadHost(std::weak_ptr<ResourceLoadHost> host) { mLoadHost = std::move(host); }

// ---------------------------------------------------------------- errors

void ResourceManager::SetError(const std::string& message, const DefinitionContext* context)
{
    std::string text = message;
    // Only a context with a live parser adds the class prefix and the position. Errors raised
    // outside a manifest read keep the bare message.
    if (context && context->mParser) {
        text = "ResourceManager::" + message;
        const int line = context->mParser->GetCurrentLineNum();
        // A line number of 0 or less is left out, and so is an empty file name.
        if (line > 0)
            text += " on Line " + std::to_string(line);
        const std::string file = context->mParser->GetFileName();
        if (!file.empty())
            text += " in File '" + file + "'";
    }
    LOG_WARNING("%s", text.c_str());
    // mErrorText keeps only the latest message; each call overwrites the one before. mFailed is
    // not touched here, so HadError reflects only failed loads in LoadRecord.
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
    // Set by LoadRecord when a record of the current group fails; StartLoadGroup clears it again.
    CriticalSectionLock lock(mMutex);
    return mFailed;
}

// ---------------------------------------------------------------- manifests

bool ResourceManager::LoadManifest(const std::string& fileName)
{
    XMLParser parser;
    if (!parser.OpenFile(fileName, UTFReader::EncodingSingleByte, true, kPakMaxManifest)) {
        SetError("Resource file not found: " + fileName);
        return false;
    }
    // Files and buffers share ReadManifest; only the way the parser is opened differs.
    return ReadManifest(parser, fileName);
}

bool ResourceManager::LoadManifestBuffer(std::vector<std::uint8_t> bytes, const std::string& name)
{
    XMLParser parser;
    if (!parser.OpenBuffer(std::move(bytes), UTFReader::EncodingSingleByte, true, name)) {
        SetError("Resource file not readable: " + name);
        return false;
    }
    return ReadManifest(parser, name);
}

bool ResourceManager::ReadManifest(XMLParser& parser, const std::string& fileName)
{
    // The shared mManifestContext carries the SetDefaults values and the current group from one
    // manifest to the next. Only its parser pointer belongs to this read, and it is reset to null
    // on every return.
    DefinitionContext& context = mManifestContext;
    context.mParser = &parser;
    XMLElement element(false);
    bool ok = true;
    bool started = false;
    // Text and other non-start elements are skipped until the first start tag. That tag has to be
    // the ResourceManifest root.
    while (parser.NextElement(element)) {
        if (element.mKind != XMLElement::KindStart)
            continue;
        started = true;
        break;
    }
    if (!started) {
        // With no start tag at all, the parser's error is logged first. The missing-tag message
        // then replaces it in mErrorText.
        if (parser.HasFailed())
            SetError(parser.GetErrorText(), &context);
        SetError("Expecting ResourceManifest tag", &context);
        context.mParser = nullptr;
        return false;
    }
    // A wrong root name still lets the body be parsed, so its definitions are stored, but the read
    // returns false.
    if (!element.NameIs("ResourceManifest")) {
        SetError("Expecting ResourceManifest tag", &context);
        ok = false;
    }
    // ParseManifest sits on the left of && so it is evaluated even when ok is already false.
    ok = ParseManifest(parser, context) && ok;
    if (parser.HasFailed()) {
        SetError(parser.GetErrorText(), &context);
        ok = false;
    }
    context.mParser = nullptr;
    if (!ok)
        LOG_ERROR("resource manifest %s not read: %s", fileName.c_str(), GetErrorText().c_str());
    return ok;
}

bool ResourceManager::ParseManifest(XMLParser& parser, DefinitionContext& context)
{
    XMLElement element(false);
    while (parser.NextElement(element)) {
        // Any text between sections ends the read with an error.
        if (element.mKind == XMLElement::KindText) {
            SetError("Element Not Expected ''", &context);
            return false;
        }
        if (element.mKind != XMLElement::KindStart)
            continue;
        if (!element.NameIs("Resources")) {
            SetError(std::string("Invalid Section '") + element.mName + "'", &context);
            return false;
        }
        std::string id;
        // A section id selects the group and makes the definitions after it join that group's load
        // list. mGroupLists[id] creates the list, so even a group with no definitions exists for
        // LoadGroupNow.
        if (element.GetAttribute("id", id)) {
            context.mGroup = id;
            context.mJoinsGroupList = true;
            CriticalSectionLock lock(mMutex);
            mGroupLists[id];
        }
        // A section without an id keeps the group of the last section that had one, even one from
        // an earlier manifest. It is an error only when no group was ever set.
        if (context.mGroup.empty()) {
            SetError("No id specified in section Resources.", &context);
            return false;
        }
        if (!ParseResources(parser, context))
            return false;
    }
    return true;
}

// Each definition's start element must be followed directly by an end element; anything else in
// between aborts the section. The section's own end tag returns true.
bool ResourceManager::ParseResources(XMLParser& parser, DefinitionContext& context)
{
    XMLElement element(false);
    while (parser.NextElement(element)) {
        if (element.mKind == XMLElement::KindEnd)
            return true;
        if (element.mKind == XMLElement::KindText) {
            SetError("Element Not Expected ''", &context);
            return false;
        }
        if (!ParseDefinition(element, context))
            return false;
        // Running out of elements right after a definition falls through to the not-closed error
        // below.
        if (!parser.NextElement(element))
            break;
        if (element.mKind != XMLElement::KindEnd) {
            SetError("Unexpected element found.", &context);
            return false;
        }
    }
    // When the parser itself failed, ReadManifest reports the parser's error instead of this one.
    if (!parser.HasFailed())
        SetError("Section Resources not closed.", &context);
    return false;
}

bool ResourceManager::ParseDefinition(const XMLElement& element, DefinitionContext& context)
{
    // SetDefaults never fails; it only changes the context for the definitions that follow it.
    if (element.NameIs("SetDefaults")) {
        ParseSetDefaults(element, context);
        return true;
    }
    using Parser = bool (ResourceManager::*)(const XMLElement&, const DefinitionContext&);
    // Element names map to member parsers. A name outside this table and other than SetDefaults
    // aborts the whole section.
    static const std::pair<const char*, Parser> kParsers[] = {
        {"Image", &ResourceManager::ParseImage},       {"Sound", &ResourceManager::ParseSound},
        {"Font", &ResourceManager::ParseFont},         {"Music", &ResourceManager::ParseMusic},
        {"Particle", &ResourceManager::ParseParticle},
    };
    for (const auto& [name, parse] : kParsers) {
        if (!element.NameIs(name))
            continue;
        // A bad definition is skipped; the rest of the manifest still counts.
        if (!(this->*parse)(element, context))
            LOG_WARNING("%s definition skipped or incomplete", name);
        return true;
    }
    SetError(std::string("Invalid Section '") + element.mName + "'", &context);
    return false;
}

void ResourceManager::ParseSetDefaults(const XMLElement& element, DefinitionContext& context)
{
    std::string value;
    // "gfx" becomes "gfx/" through WithSlash. The id prefix is later glued onto ids as plain text,
    // with no separator added.
    if (element.GetAttribute("path", value))
        context.mDefaultPath = WithSlash(RemoveTrailingSlash(value));
    if (element.GetAttribute("idprefix", value))
        context.mIdPrefix = RemoveTrailingSlash(value);
}

bool ResourceManager::ParseCommonAttributes(const XMLElement& element, BaseRes& record,
                                            const DefinitionContext& context)
{
    std::string path;
    if (!element.GetAttribute("path", path)) {
        SetError("No path specified.", &context);
        return false;
    }
    // The default path is prefixed as plain text: with the default "gfx/" and path "a.png", the
    // record path is "gfx/a.png".
    record.mPath = context.mDefaultPath + path;
    std::string id;
    if (!element.GetAttribute("id", id))
        id = GetFileName(record.mPath, true);
    // The id prefix applies to explicit ids and to ids derived from the file name alike.
    record.mId = context.mIdPrefix + id;
    record.mResGroup = context.mGroup;
    return true;
}

template <class Record>
Record* ResourceManager::Insert(RecordMap<Record>& map, std::unique_ptr<Record> record,
                                const DefinitionContext& context)
{
    {
        CriticalSectionLock lock(mMutex);
        // The first definition of an id wins. A duplicate is destroyed when record goes out of
        // scope, and the nullptr return tells the caller that nothing was stored.
        if (map.find(record->mId) == map.end()) {
            Record* stored = record.get();
            map.emplace(stored->mId, std::move(record));
            // Only sections with their own id join a load list. Records defined from paths at run
            // time carry an empty context, so they live only in the maps.
            if (context.mJoinsGroupList) {
                std::vector<BaseRes*>& list = mGroupLists[context.mGroup];
                // Fonts load first: their images are fetched by path while they load.
                list.insert(stored->mType == BaseRes::kFont ? list.begin() : list.end(), stored);
            }
            return stored;
        }
    }
    // SetError locks mMutex itself, so it is called only after the scoped lock above has been
    // released.
    SetError("Resource already defined.", &context);
    LOG_WARNING("%s id %s defined twice; the first definition stays", KindName(record->mType), record->mId.c_str());
    return nullptr;
}

bool ResourceManager::ParseImage(const XMLElement& element, const DefinitionContext& context)
{
    auto record = std::make_unique<ImageRes>();
    if (!ParseCommonAttributes(element, *record, context))
        return false;
    // A grid of fewer than one cel would divide the image size by zero.
    record->mRows = std::max(IntAttribute(element, "rows", 1), 1);
    record->mCols = std::max(IntAttribute(element, "cols", 1), 1);
    record->mIPhoneSpecific = BoolAttribute(element, "iPhoneSpecific");
    record->mPCOnly = BoolAttribute(element, "pcOnly");
    // 0.46875 is the same default that ImageRes starts with.
    record->mIPhoneScale = FloatAttribute(element, "iPhoneScale", 0.46875f);
    std::string format = Attribute(element, "format");
    // The format check ignores case, so "HQ" and "hq" both mark the image as high quality.
    std::transform(format.begin(), format.end(), format.begin(), [](char c) { return AsciiToLower(c); });
    record->mHighQuality = format == "hq";
    record->mWidth = FloatAttribute(element, "W", -1.0f);
    record->mHeight = FloatAttribute(element, "H", -1.0f);
    record->mHotSpotX = IntAttribute(element, "HotSpotX", 0);
    record->mHotSpotY = IntAttribute(element, "HotSpotY", 0);
    bool validAnimation = true;
    // The record's default animation type changes only when an anim attribute is present. An
    // unknown name falls back to kNone, and the record is still stored.
    if (HasAttribute(element, "anim")) {
        const int type = AnimationType(Attribute(element, "anim"));
        validAnimation = type >= 0;
        record->mAnimInfo.mAnimType = validAnimation ? type : ImageAnimation::kNone;
    }
    ImageAnimation& anim = record->mAnimInfo;
    // Frame attributes are read only for animated images. Compute gets the cel count, rows times
    // cols, so 2 rows of 4 give 8.
    if (anim.mAnimType != ImageAnimation::kNone) {
        anim.mFrameDelay = IntAttribute(element, "framedelay", anim.mFrameDelay);
        AppendIntList(Attribute(element, "perframedelay"), anim.mPerFrameDelay);
        AppendIntList(Attribute(element, "framemap"), anim.mFrameMap);
        anim.Compute(record->mRows * record->mCols, IntAttribute(element, "begindelay", 0),
                     IntAttribute(element, "enddelay", 0), IntAttribute(element, "pongdelay", 0));
    }
    // A duplicate id returns before SceneImagesChanged, so scenes are told only about records that
    // were actually added.
    if (!Insert(mImageMap, std::move(record), context))
        return false;
    SceneImagesChanged();
    // The invalid-animation error comes after insertion. The image stays defined and usable, but
    // ParseDefinition logs the definition as incomplete.
    if (!validAnimation) {
        SetError("Invalid animation type.", &context);
        return false;
    }
    return true;
}

bool ResourceManager::ParseSound(const XMLElement& element, const DefinitionContext& context)
{
    auto record = std::make_unique<SoundRes>();
    if (!ParseCommonAttributes(element, *record, context))
        return false;
    // The releaser holds the sound loader weakly, so releasing a slot after the loader is gone
    // does nothing.
    std::weak_ptr<ResourceSoundLoader> loader = mSoundLoader;
    record->mReleaser = [loader](std::int32_t slot) {
        if (const std::shared_ptr<ResourceSoundLoader> sounds = loader.lock())
            sounds->ReleaseSound(slot);
    };
    return Insert(mSoundMap, std::move(record), context) != nullptr;
}

bool ResourceManager::ParseMusic(const XMLElement& element, const DefinitionContext& context)
{
    // Music is a plain BaseRes with only its path. It is listed in its group, but LoadNextResource
    // passes over it; GetMusicFileOrThrow reads it.
    auto record = std::make_unique<BaseRes>();
    if (!ParseCommonAttributes(element, *record, context))
        return false;
    record->mType = BaseRes::kMusic;
    return Insert(mMusicMap, std::move(record), context) != nullptr;
}

bool ResourceManager::ParseFont(const XMLElement& element, const DefinitionContext& context)
{
    auto record = std::make_unique<FontRes>();
    if (!ParseCommonAttributes(element, *record, context))
        return false;
    record->mCorScaleX = FloatAttribute(element, "corScaleX", 1.0f);
    record->mCorScaleY = FloatAttribute(element, "corScaleY", 1.0f);
    record->mUpper = BoolAttribute(element, "upper");
    record->mFiltering = BoolAttribute(element, "filtering");
    record->mCorrectCharWidths = BoolAttribute(element, "correctCharWidths");
    return Insert(mFontMap, std::move(record), context) != nullptr;
}

bool ResourceManager::ParseParticle(const XMLElement& element, const DefinitionContext& context)
{
    auto record = std::make_unique<ParticleRes>();
    if (!ParseCommonAttributes(element, *record, context))
        return false;
    // Id and path are copied before the record moves into Insert, which may destroy it.
    const std::string id = record->mId;
    const std::string path = record->mPath;
    ParticleRes* stored = Insert(mParticleMap, std::move(record), context);
    if (!stored)
        return false;
    std::shared_ptr<KPE::kpeParticleSystem> system;
    // Without a factory no system is made, and the not-found branch below is taken.
    if (mParticleFactory)
        system = mParticleFactory->Load(id, path);
    if (!system) {
        // The id stays defined without a system; creating the effect fails later.
        SetError("Particle file not found", &context);
        return true;
    }
    // The texture is fetched through the image records and may be defined from its path. An
    // invalid texture leaves the system without one.
    const std::shared_ptr<Image> texture = GetImage(mParticleFactory->GetTexturePath(*system));
    if (texture && texture->IsTextureValid())
        mParticleFactory->SetTexture(*system, texture);
    // CreateParticleSystem reads this pointer under the same mutex.
    CriticalSectionLock lock(mMutex);
    stored->mParticleSystem = std::move(system);
    return true;
}

ImageRes* ResourceManager::DefineImageFromPath(const std::string& path)
{
    XMLElement element(false);
    // The id is the path without its extension, so the same id finds the record afterwards. If the
    // id is already defined, the parse stores nothing and the existing record is returned.
    const std::string id = RemoveExtension(path);
    element.SetAttribute("path", path.c_str());
    element.SetAttribute("id", id.c_str());
    ParseImage(element, DefinitionContext());
    return FindImageRecord(id);
}

SoundRes* ResourceManager::DefineSoundFromPath(const std::string& path)
{
    XMLElement element(false);
    element.SetAttribute("path", path.c_str());
    // For sounds the whole path, extension included, serves as the id, so GetSoundId finds the
    // record again by the same text.
    element.SetAttribute("id", path.c_str());
    ParseSound(element, DefinitionContext());
    return FindSoundRecord(path);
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
    if (id.empty())
        return nullptr;
    CriticalSectionLock lock(mMutex);
    const auto found = mImageMap.find(id);
    if (found != mImageMap.end())
        return found->second.get();
    // Fallback when no id matches exactly: the request without its extension is compared with each
    // record's path, both with and without that path's extension. This lets "gfx/a.png" find a
    // record of that path defined under another id.
    const std::string path = RemoveExtension(id);
    ImageRes* first = nullptr;
    for (const auto& [key, record] : mImageMap) {
        if (!PathsEqual(record->mPath, path) && !PathsEqual(RemoveExtension(record->mPath), path))
            continue;
        // A match that holds an image is preferred; otherwise the first match in map order is
        // returned.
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
    // An empty id never defines a record.
    if (id.empty())
        return nullptr;
    if (ImageRes* record = FindImageRecord(id))
        return LoadImageRecord(*record, noAlphaFile, false);
    // An unknown id is taken as a file path and defined as an image record on the fly.
    return DefineAndLoadImage(id, noAlphaFile);
}

Image* ResourceManager::GetImagePtr(const std::string& id) { return GetImage(id).get(); }

std::shared_ptr<Image> ResourceManager::GetImageShared(const std::string& id)
{
    // A record with exactly this id keeps its image. Only images found by path, or defined here,
    // are detached from their record below.
    if (HasImage(id))
        return LoadImageRecord(*FindImageRecord(id), false, false);
    ImageRes* record = FindImageRecord(id);
    std::shared_ptr<Image> image = record ? LoadImageRecord(*record, false, false) : DefineAndLoadImage(id, false);
    // A record defined just now is known under the id without its extension, the name
    // DefineImageFromPath gives it.
    if (!record)
        record = FindImageRecord(RemoveExtension(id));
    if (record) {
        // The caller becomes the image's only owner.
        LoadingScope scope(mLoadLock);
        // Unload drops the record's image and atlas info under both locks, so a later request for
        // this record decodes a new image.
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
        // A loaded font, or one that already failed (returned as nullptr), comes back at once, so
        // a broken font file is not read again on every call.
        if (record->mFont || record->mLoadFailed)
            return record->mFont.get();
    }
    // The font is read outside the locks; LoadFont takes them itself only to install the result.
    LoadFont(*record);
    LoadingScope scope(mLoadLock);
    return record->mFont.get();
}

Font* ResourceManager::GetDefaultFont()
{
    // "FONT_DEFAULT" is preferred. Otherwise the first font the map iterates over is used, and
    // nullptr is returned when no font is defined.
    if (Font* font = GetFont("FONT_DEFAULT"))
        return font;
    std::string first;
    {
        CriticalSectionLock lock(mMutex);
        if (mFontMap.empty())
            return nullptr;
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
        // Only the prototype pointer is copied under the lock. The factory's Copy runs outside it
        // and gives the caller its own system.
        prototype = found->second->mParticleSystem;
    }
    if (!prototype || !mParticleFactory)
        return nullptr;
    return mParticleFactory->Copy(*prototype);
}

int ResourceManager::GetSoundId(const std::string& id)
{
    if (id.empty())
        return -1;
    SoundRes* record = FindSoundRecord(id);
    // An unknown id is defined as a sound file from its path.
    if (!record)
        record = DefineSoundFromPath(id);
    if (!record)
        return -1;
    CriticalSectionLock loading(mLoadLock);
    // A sound that failed once keeps -1 and is not retried. Both calls of LoadSound in this file
    // run with mLoadLock held.
    if (record->mSoundId == -1 && !record->mLoadFailed)
        LoadSound(*record);
    return record->mSoundId;
}

void ResourceManager::ThrowNotFound(const char* kind, const std::string& id)
{
    // The message becomes the stored error text and is also the exception's text.
    SetError(StrFormat("%s resource not found: %s", kind, id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundIdOrThrow(const std::string& id)
{
    // Unlike GetSoundId, this neither defines nor loads anything: a known sound that is not loaded
    // returns -1 without throwing.
    SoundRes* record = FindSoundRecord(id);
    if (!record)
        ThrowNotFound("Sound", id);
    CriticalSectionLock loading(mLoadLock);
    return record->mSoundId;
}

std::string ResourceManager::GetMusicFileOrThrow(const std::string& id)
{
    {
        CriticalSectionLock lock(mMutex);
        const auto found = mMusicMap.find(id);
        // Returns the stored path, default path prefix included. The lock is released before
        // ThrowNotFound runs.
        if (found != mMusicMap.end())
            return found->second->mPath;
    }
    ThrowNotFound("Music", id);
}

Font* ResourceManager::GetFontOrThrow(const std::string& id)
{
    // Only a missing record throws; a font that fails to load comes back as nullptr.
    if (!FindFontRecord(id))
        ThrowNotFound("Font", id);
    return GetFont(id);
}

std::shared_ptr<KPE::kpeParticleSystem> ResourceManager::GetParticleOrThrow(const std::string& id)
{
    // Also throws when the id is defined but its particle file never loaded, because
    // CreateParticleSystem then returns empty.
    std::shared_ptr<KPE::kpeParticleSystem> system = CreateParticleSystem(id);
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
        // A valid texture means the record is done. Any atlas info still attached is dropped,
        // since the image no longer needs it.
        if (record.mImage && record.mImage->IsTextureValid()) {
            record.mAtlasInfo.reset();
            return record.mImage;
        }
        // An image that did not load is not decoded again on every request.
        if (record.mLoadFailed && !retryFailed)
            return nullptr;
    }
    // retryFailed, which group loads pass as true, lets an image that failed before be decoded
    // again.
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
    // First, under mLoadLock only, check whether the record's image can be finished without
    // decoding: either it is already valid, or it is an atlas piece.
    std::shared_ptr<Image> image;
    bool installNow = false;
    {
        CriticalSectionLock loading(mLoadLock);
        image = record.mImage;
        installNow = image && (image->IsTextureValid() || record.mAtlasInfo);
    }
    // The state is read again under both locks, because another thread may have installed the
    // image between the two checks.
    if (installNow) {
        LoadingScope scope(mLoadLock);
        bool loaded = record.mImage && record.mImage->IsTextureValid();
        if (!loaded && record.mImage && record.mAtlasInfo) {
            loaded = LoadAtlasPiece(record, atlas);
            // Back to the image's own file, drawn whole rather than as a piece.
            if (!loaded)
                record.mImage->ClearAtlasPlacement();
        }
        if (loaded)
            return FinishImageLoad(record);
        image = record.mImage;
    }
    // Images loaded from their own file reach this point, and so do atlas pieces whose atlas
    // failed. With noAlphaFile set, the color file is also the alpha file.
    const std::string alphaPath = AlphaPathFor(record.mPath, noAlphaFile);
    std::shared_ptr<Image> decoder;
    DecodedImageFile file;
    // The background loader decodes later pictures while it waits for this one.
    const bool decodedAhead = mDecodeAhead.Take(ImageDecodeAhead::KeyFor(record.mPath, alphaPath), decoder, file,
                                                mPreloader.IsWorkerThread());
    // Without a result decoded ahead, the file is decoded here into the record's existing image or
    // a new one. With no renderer there is no decoder, and FinishImageLoad records the failure.
    if (!decodedAhead) {
        decoder = image ? image : NewImage(record.mPath);
        if (decoder)
            file = decoder->DecodeFile(record.mPath.c_str(), alphaPath.c_str());
    }
    LoadingScope scope(mLoadLock);
    // Another thread installed the image first; its image stays, and this decode is thrown away.
    if (record.mImage && record.mImage->IsTextureValid())
        return FinishImageLoad(record);
    // When the record already has an image, the pixels are loaded into that image, even if a
    // different object decoded them ahead.
    if (!record.mImage)
        record.mImage = decoder;
    // A failed install marks the texture invalid, so FinishImageLoad counts the load as failed.
    if (record.mImage && !record.mImage->LoadDecoded(file))
        record.mImage->SetTextureValid(false);
    return FinishImageLoad(record);
}

bool ResourceManager::FinishImageLoad(ImageRes& record)
{
    // Scenes are told on every outcome, whether the load succeeded or failed.
    SceneImagesChanged();
    if (!record.mImage) {
        record.mLoadFailed = true;
        return false;
    }
    record.mAtlasInfo.reset();
    record.mImage->SetResource(&record);
    // Cel size is the image size split by the grid: a 256 by 128 image with 4 cols and 2 rows has
    // 64 by 64 cels. ParseImage keeps rows and cols at 1 or more.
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
    // Without a renderer no image object exists, and the load of that record fails.
    const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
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
    // The underscore goes before the extension of the last path component only. "gfx/a.png" gives
    // "gfx/a_.png", while "gfx.d/a", whose only dot is in a folder name, gives "gfx.d/a_".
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
        CriticalSectionLock lock(mMutex);
        for (const std::string& name : names) {
            const auto list = mGroupLists.find(name);
            if (list == mGroupLists.end())
                continue;
            // Records are gathered in list order, so decoding follows the order in which the
            // groups will load. Fonts, music and particles are left out.
            for (BaseRes* record : list->second) {
                if (record->mType == BaseRes::kImage)
                    records.push_back(static_cast<ImageRes*>(record));
                else if (record->mType == BaseRes::kSound)
                    sounds.push_back(static_cast<SoundRes*>(record));
            }
        }
    }
    // With nothing to queue, the listing refresh is skipped as well.
    if (records.empty() && sounds.empty())
        return;
    // The groups see the files as they are when their loading starts.
    PakRefreshListing();
    QueueDecodeAhead(records);
    // Sound effects are read and decoded ahead the same way.
    if (const std::shared_ptr<ResourceSoundLoader> loader = mSoundLoader.lock()) {
        CriticalSectionLock loading(mLoadLock);
        for (SoundRes* sound : sounds)
            if (sound->mSoundId == -1 && !sound->mLoadFailed)
                mDecodeAhead.QueueSound(loader, sound->mPath);
    }
}

void ResourceManager::QueueDecodeAhead(const std::vector<ImageRes*>& records, bool holdLog)
{
    const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
    // Each job needs a new image object from the renderer. Without a renderer nothing is queued,
    // and loads decode on demand.
    if (!renderer)
        return;
    CriticalSectionLock loading(mLoadLock);
    for (ImageRes* record : records) {
        // Loaded images and atlas pieces are not read from their own files.
        if ((record->mImage && record->mImage->IsTextureValid()) || record->mAtlasInfo)
            continue;
        // Jobs are queued with the alpha path of a load made without noAlphaFile; atlas pieces and
        // valid images were skipped above.
        mDecodeAhead.Queue(renderer->CreateImage(), record->mPath, AlphaPathFor(record->mPath, false), holdLog);
    }
}

void ResourceManager::PrefetchGroupImages(std::vector<std::string> manifests, std::vector<std::string> groups)
{
    // Only one prefetch thread runs at a time; the previous one is joined first.
    JoinPrefetch();
    // Copies of the folders are captured, so later SetAtlasFolder calls do not reach the running
    // thread.
    const std::string atlasFolder = mAtlasFolder;
    const std::string atlasTextureFolder = mAtlasTextureFolder;
    mPrefetch = std::thread([this, manifests = std::move(manifests), groups = std::move(groups), atlasFolder,
                             atlasTextureFolder] {
        // A throwaway manager reads the manifests and atlases on this thread, so this manager's
        // records stay untouched until the queueing at the end.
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
            // The gathered records belong to scratch and stay alive until the lambda returns,
            // after QueueDecodeAhead has read them. Atlas pieces found by scratch.LoadGroupAtlases
            // are skipped there.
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
    // A slot is taken before anything is read. With none free, the record stays unloaded and not
    // failed, so a later call tries again.
    const int slot = sounds->GetFreeSoundId();
    if (slot < 0) {
        LOG_WARNING("no free sound slot for %s", record.mPath.c_str());
        return false;
    }
    // A sound prepared ahead by DecodeGroupsAhead is used when one exists; otherwise the file is
    // loaded directly into the slot.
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
    // The font fetches its pictures through GetImage with noAlphaFile set, so each picture is its
    // own alpha file and becomes an image record here.
    font->SetImageSource([this](const std::string& path) { return GetImage(path, true); });
    // Read (and its pictures decoded) before any lock is taken; only the
    // finished font is installed under the locks.
    const bool loaded = font->Load(&record, record.mPath);
    LoadingScope scope(mLoadLock);
    // A failed read marks the record failed, which makes GetFont return nullptr from then on
    // without reading again.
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
    return texture.Load(name, w, h, highQuality ? 1 : 0);
}

// ---------------------------------------------------------------- groups

void ResourceManager::StartLoadGroup(const std::string& name)
{
    // Images are looked up in the listing of their folders: a group load sees
    // the files as they are when it starts.
    PakRefreshListing();
    CriticalSectionLock lock(mMutex);
    // Clears the previous group's error text and failed flag and moves the cursor to the start of
    // this group's list. mGroupLists[name] turns an unknown name into an empty group.
    mErrorText.clear();
    mFailed = false;
    mLoadGroup = name;
    mHasLoadGroup = true;
    mGroupLists[name];
    mNextEntry = 0;
    // The group counts as started from here, before any of its resources has loaded.
    mLoadedGroups.insert(name);
}

bool ResourceManager::LoadNextResource()
{
    // An aborted preloader stops every group load, whichever thread drives it.
    if (mPreloader.IsAborted())
        return false;
    while (true) {
        BaseRes* record = nullptr;
        {
            CriticalSectionLock lock(mMutex);
            if (!mHasLoadGroup)
                return false;
            // The cursor advances under mMutex, but the record is loaded only after the lock is
            // released.
            const std::vector<BaseRes*>& list = mGroupLists[mLoadGroup];
            if (mNextEntry >= list.size())
                return false;
            record = list[mNextEntry++];
        }
        // Music and particles have nothing to load here. They are passed over without returning,
        // so a true return always means one resource was loaded or tried.
        if (record->mType == BaseRes::kMusic || record->mType == BaseRes::kParticle)
            continue;
        {
            CriticalSectionLock loading(mLoadLock);
            // Sounds and fonts that are already loaded are skipped. Images are not skipped here,
            // because LoadImageRecord returns at once for a valid image.
            if (record->mType == BaseRes::kSound && static_cast<SoundRes*>(record)->mSoundId != -1)
                continue;
            if (record->mType == BaseRes::kFont && static_cast<FontRes*>(record)->mFont)
                continue;
        }
        LoadRecord(*record);
        return true;
    }
}

void ResourceManager::LoadRecord(BaseRes& record)
{
    bool ok = true;
    if (record.mType == BaseRes::kImage) {
        // Group loads retry images that failed earlier.
        ok = LoadImageRecord(static_cast<ImageRes&>(record), false, true) != nullptr;
    } else if (record.mType == BaseRes::kSound) {
        CriticalSectionLock loading(mLoadLock);
        auto& sound = static_cast<SoundRes&>(record);
        // A sound counts as loaded only once it holds a slot id of 0 or more.
        ok = LoadSound(sound) && sound.mSoundId >= 0;
    } else if (record.mType == BaseRes::kFont) {
        ok = LoadFont(static_cast<FontRes&>(record));
    }
    if (ok)
        return;
    // Any failure marks the whole group failed; the load still goes on with the next record.
    CriticalSectionLock lock(mMutex);
    mFailed = true;
}

bool ResourceManager::LoadGroupNow(const std::string& name)
{
    {
        CriticalSectionLock lock(mMutex);
        mErrorText.clear();
        // A group that no manifest declared, and that no StartLoadGroup created, returns false
        // without loading anything.
        if (mGroupLists.find(name) == mGroupLists.end())
            return false;
    }
    StartLoadGroup(name);
    // Loads every record on this thread, one per LoadNextResource call.
    while (LoadNextResource()) {
    }
    CriticalSectionLock lock(mMutex);
    // Even a failed or aborted group stays marked as started, because StartLoadGroup already
    // marked it.
    if (mFailed || mPreloader.IsAborted())
        return false;
    mLoadedGroups.insert(name);
    return true;
}

template <class Record>
void ResourceManager::UnloadGroupInMap(RecordMap<Record>& map, const std::string& name)
{
    for (auto& entry : map)
        if (name.empty() || entry.second->mResGroup == name) {
            entry.second->Unload();
            entry.second->mLoadFailed = false;
        }
    SceneImagesChanged();
}

int ResourceManager::UnloadGroup(const std::string& name)
{
    LoadingScope scope(mLoadLock);
    CriticalSectionLock lock(mMutex);
    UnloadGroupInMap(mImageMap, name);
    UnloadGroupInMap(mSoundMap, name);
    UnloadGroupInMap(mFontMap, name);
    UnloadGroupInMap(mMusicMap, name);
    UnloadGroupInMap(mParticleMap, name);
    // Returns the number of started marks removed for this name.
    return static_cast<int>(mLoadedGroups.erase(name));
}

int ResourceManager::CountGroupResources(const std::string& name) const
{
    CriticalSectionLock lock(mMutex);
    // An empty name counts all images, sounds and fonts. Music and particles never count, matching
    // what LoadNextResource loads.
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
    // A live instance for the name is shared. Only a new instance adds a holder to the group.
    if (std::shared_ptr<cResInstance> live = mGroups.FindInstance(name))
        return live;
    const std::shared_ptr<cResGroup> group = mGroups.FindOrCreate(name, weak_from_this());
    group->AddHolder();
    auto instance = std::make_shared<cResInstance>(group);
    mGroups.RememberInstance(name, instance);
    return instance;
}

std::shared_ptr<cResGroup> ResourceManager::AcquireGroup(const std::string& name)
{
    const std::shared_ptr<cResGroup> group = mGroups.FindOrCreate(name, weak_from_this());
    // Each call adds a holder, unlike GetResourceGroup, which reuses a live instance.
    group->AddHolder();
    return group;
}

int ResourceManager::StartBackgroundPreload() { return mPreloader.Start(*this); }

void ResourceManager::StopBackgroundLoading()
{
    // The prefetch thread is joined before the preloader stops. The decode jobs are dropped last,
    // so no worker reads a file after this returns.
    JoinPrefetch();
    mPreloader.Stop();
    mDecodeAhead.Clear();
}

bool ResourceManager::LoadGroupThroughHost(const std::string& name)
{
    if (const std::shared_ptr<ResourceLoadHost> host = mLoadHost.lock())
        return host->LoadResourceGroup(name);
    return LoadGroupNow(name);
}

void ResourceManager::LoadGroupOnThisThread(cResGroup& group)
{
    // The manager's load cursor serves one group at a time.
    mPreloader.WaitWhileBusy();
    // Checked after the wait, because the background loader may have finished the group in the
    // meantime.
    if (group.IsLoaded())
        return;
    const bool loaded = LoadGroupThroughHost(group.GetName());
    if (!loaded)
        LOG_WARNING("resource group %s did not load completely", group.GetName().c_str());
    // The group leaves the queue whether or not it loaded, and its loaded flag records the
    // outcome.
    group.SetLoaded(loaded);
    group.SetQueued(false);
}

// ---------------------------------------------------------------- atlases

void ResourceManager::SetAtlasFolder(const std::string& folder) { mAtlasFolder = WithSlash(folder); }
// Same slash rule as the SetDefaults path: an empty folder stays empty.
void ResourceManager::SetAtlasTextureFolder(const std::string& folder) { mAtlasTextureFolder = WithSlash(folder); }

} // namespace Vela
