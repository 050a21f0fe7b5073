// Resource manifests: the XML files that define every resource id, its file
// and its group. Each <Resources id="..."> section names a group; SetDefaults
// gives the path and id prefix of the definitions after it. A broken structure
// ends the manifest (what was read stays); a bad single definition is skipped.
#include "Scene/Resources/ResourceManager.h"

#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/ParticleFactory.h"
#include "Base/ResourceSoundLoader.h"
#include "Base/Text/StringUtils.h"
#include "Base/Xml/UTFReader.h"
#include "Base/Xml/XMLParser.h"
#include "Renderer/Image.h"
#include "Scene/SceneServices.h"

#include <algorithm>
#include <cstdlib>

namespace Vela {

namespace {

// Empty text when the attribute is absent.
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

// Gives fallback both when the attribute is absent and when convert rejects its text.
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
        std::strtod(t.c_str(), &end);
        // For example, W="abc" keeps the default -1, because strtod consumes nothing.
        return end != t.c_str() && StringToFloat(t, v);
    });
}

bool BoolAttribute(const XMLElement& element, const char* name)
{
    return AttributeOr(element, name, false, [](const std::string& t, bool& v) { return StringToBool(t, v); });
}

// Each comma-separated field adds one entry, whether or not StringToInt reads it, into an int that
// starts at 0.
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

// Case-sensitive. An unknown name gives -1, which ParseImage treats as invalid.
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

const char* KindName(int type)
{
    static const char* const kNames[] = {"image", "sound", "font", "music", "particle"};
    // Any type outside 0..4 is named "resource" in log text.
    return type >= 0 && type <= 4 ? kNames[type] : "resource";
}

} // namespace

bool ResourceManager::LoadManifest(const std::string& fileName)
{
    XMLParser parser;
    // A file that cannot be opened sets the error text and reads nothing.
    if (!parser.OpenFile(fileName, UTFReader::EncodingSingleByte, true, kPakMaxManifest)) {
        SetError("Resource file not found: " + fileName);
        return false;
    }
    return ReadManifest(parser, fileName);
}

bool ResourceManager::LoadManifestBuffer(std::vector<std::uint8_t> bytes, const std::string& name)
{
    XMLParser parser;
    // name serves only for error text and the log.
    if (!parser.OpenBuffer(std::move(bytes), UTFReader::EncodingSingleByte, true, name)) {
        SetError("Resource file not readable: " + name);
        return false;
    }
    return ReadManifest(parser, name);
}

bool ResourceManager::ReadManifest(XMLParser& parser, const std::string& fileName)
{
    // The context is a member and is not reset here, so group, default path and id prefix carry
    // over from the previous manifest until a section or SetDefaults sets them.
    DefinitionContext& context = mManifestContext;
    context.mParser = &parser;
    XMLElement element(false);
    bool ok = true;
    bool started = false;
    // Skips everything before the first start element, which must be the root.
    while (parser.NextElement(element)) {
        if (element.mKind != XMLElement::KindStart)
            continue;
        started = true;
        break;
    }
    if (!started) {
        if (parser.HasFailed())
            SetError(parser.GetErrorText(), &context);
        SetError("Expecting ResourceManifest tag", &context);
        context.mParser = nullptr;
        return false;
    }
    // A wrong root name is reported, but its sections are still read, so their definitions are
    // kept.
    if (!element.NameIs("ResourceManifest")) {
        SetError("Expecting ResourceManifest tag", &context);
        ok = false;
    }
    // ParseManifest is called first so it runs even when ok is already false.
    ok = ParseManifest(parser, context) && ok;
    if (parser.HasFailed()) {
        SetError(parser.GetErrorText(), &context);
        ok = false;
    }
    // The parser is a local of the caller, so the context must not keep pointing at it.
    context.mParser = nullptr;
    if (!ok)
        LOG_ERROR("resource manifest %s not read: %s", fileName.c_str(), GetErrorText().c_str());
    return ok;
}

// End tags at this level are skipped, including the root's own. Each Resources section must name a
// group or inherit the current one.
bool ResourceManager::ParseManifest(XMLParser& parser, DefinitionContext& context)
{
    XMLElement element(false);
    while (parser.NextElement(element)) {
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
        if (element.GetAttribute("id", id)) {
            context.mGroup = id;
            context.mJoinsGroupList = true;
            CriticalSectionLock lock(mMutex);
            // Creates an empty list so the group exists even if its section defines nothing.
            mGroupLists[id];
        }
        if (context.mGroup.empty()) {
            SetError("No id specified in section Resources.", &context);
            return false;
        }
        if (!ParseResources(parser, context))
            return false;
    }
    return true;
}

bool ResourceManager::ParseResources(XMLParser& parser, DefinitionContext& context)
{
    XMLElement element(false);
    // Each definition is a start tag followed directly by its end tag. ParseDefinition sees only
    // the start, and a child element ends the manifest.
    while (parser.NextElement(element)) {
        if (element.mKind == XMLElement::KindEnd)
            return true;
        if (element.mKind == XMLElement::KindText) {
            SetError("Element Not Expected ''", &context);
            return false;
        }
        if (!ParseDefinition(element, context))
            return false;
        if (!parser.NextElement(element))
            break;
        if (element.mKind != XMLElement::KindEnd) {
            SetError("Unexpected element found.", &context);
            return false;
        }
    }
    // If the parser failed, its own error text is reported by ReadManifest instead.
    if (!parser.HasFailed())
        SetError("Section Resources not closed.", &context);
    return false;
}

bool ResourceManager::ParseDefinition(const XMLElement& element, DefinitionContext& context)
{
    // SetDefaults changes the context for every definition after it in the manifest, across
    // sections.
    if (element.NameIs("SetDefaults")) {
        ParseSetDefaults(element, context);
        return true;
    }
    using Parser = bool (ResourceManager::*)(const XMLElement&, const DefinitionContext&);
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
    // Ends up with a trailing slash, so for example "images" becomes "images/" and is joined
    // directly to each path.
    if (element.GetAttribute("path", value))
        context.mDefaultPath = WithTrailingSlash(RemoveTrailingSlash(value));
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
    // The id, when absent, is taken from this combined path, so the default path affects it too.
    record.mPath = context.mDefaultPath + path;
    std::string id;
    if (!element.GetAttribute("id", id))
        id = GetFileName(record.mPath, true);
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
        // A duplicate id keeps the first record. The new one is destroyed when record goes out of
        // scope on return.
        if (map.find(record->mId) == map.end()) {
            Record* stored = record.get();
            map.emplace(stored->mId, std::move(record));
            if (context.mJoinsGroupList) {
                std::vector<BaseRes*>& list = mGroupLists[context.mGroup];
                // Fonts load first: their images are fetched by path while they load.
                list.insert(stored->mType == BaseRes::kFont ? list.begin() : list.end(), stored);
            }
            return stored;
        }
    }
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
    // 0.46875 is the scale used when the attribute is absent or unreadable.
    record->mIPhoneScale = FloatAttribute(element, "iPhoneScale", 0.46875f);
    std::string format = Attribute(element, "format");
    // Lowercased first, so "HQ" and "Hq" also select high quality.
    std::transform(format.begin(), format.end(), format.begin(), [](char c) { return AsciiToLower(c); });
    record->mHighQuality = format == "hq";
    record->mWidth = FloatAttribute(element, "W", -1.0f);
    record->mHeight = FloatAttribute(element, "H", -1.0f);
    record->mHotSpotX = IntAttribute(element, "HotSpotX", 0);
    record->mHotSpotY = IntAttribute(element, "HotSpotY", 0);
    bool validAnimation = true;
    // An invalid name falls back to no animation, and the image is still defined.
    if (HasAttribute(element, "anim")) {
        const int type = AnimationType(Attribute(element, "anim"));
        validAnimation = type >= 0;
        record->mAnimInfo.mAnimType = validAnimation ? type : ImageAnimation::kNone;
    }
    ImageAnimation& anim = record->mAnimInfo;
    if (anim.mAnimType != ImageAnimation::kNone) {
        anim.mFrameDelay = IntAttribute(element, "framedelay", anim.mFrameDelay);
        AppendIntList(Attribute(element, "perframedelay"), anim.mPerFrameDelay);
        AppendIntList(Attribute(element, "framemap"), anim.mFrameMap);
        // The cel count is rows times cols. For example, rows="2" cols="4" gives 8 frames to
        // compute over.
        anim.Compute(record->mRows * record->mCols, IntAttribute(element, "begindelay", 0),
                     IntAttribute(element, "enddelay", 0), IntAttribute(element, "pongdelay", 0));
    }
    if (!Insert(mImageMap, std::move(record), context))
        return false;
    SceneImagesChanged();
    // The error is reported only after insertion, so the record stays usable and ParseDefinition
    // logs a warning.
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
    // The releaser holds the loader weakly. Once the loader is gone, releasing a sound does
    // nothing.
    std::weak_ptr<ResourceSoundLoader> loader = mSoundLoader;
    record->mReleaser = [loader](std::int32_t slot) {
        if (const std::shared_ptr<ResourceSoundLoader> sounds = loader.lock())
            sounds->ReleaseSound(slot);
    };
    return Insert(mSoundMap, std::move(record), context) != nullptr;
}

bool ResourceManager::ParseMusic(const XMLElement& element, const DefinitionContext& context)
{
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
    // Copied before the move, because Insert takes ownership of record.
    const std::string id = record->mId;
    const std::string path = record->mPath;
    ParticleRes* stored = Insert(mParticleMap, std::move(record), context);
    if (!stored)
        return false;
    std::shared_ptr<KPE::kpeParticleSystem> system;
    if (mParticleFactory)
        system = mParticleFactory->Load(id, path);
    if (!system) {
        // The id stays defined without a system; creating the effect fails later.
        SetError("Particle file not found", &context);
        // Returns true with the error set, so ParseDefinition logs no warning for a missing
        // particle file.
        return true;
    }
    // The particle texture is looked up as an image by path and attached only if its texture is
    // already valid.
    const std::shared_ptr<Image> texture = GetImage(mParticleFactory->GetTexturePath(*system));
    if (texture && texture->IsTextureValid())
        mParticleFactory->SetTexture(*system, texture);
    // The system is stored under the map's lock because the record is already visible to other
    // threads.
    CriticalSectionLock lock(mMutex);
    stored->mParticleSystem = std::move(system);
    return true;
}

ImageRes* ResourceManager::DefineImageFromPath(const std::string& path)
{
    XMLElement element(false);
    // The id is the path without its extension. If that id already exists, Insert keeps the old
    // record and FindImageRecord returns it.
    const std::string id = RemoveExtension(path);
    element.SetAttribute("path", path.c_str());
    element.SetAttribute("id", id.c_str());
    // A fresh context gives no default path, no id prefix and no group of its own.
    ParseImage(element, DefinitionContext());
    return FindImageRecord(id);
}

SoundRes* ResourceManager::DefineSoundFromPath(const std::string& path)
{
    XMLElement element(false);
    element.SetAttribute("path", path.c_str());
    // Unlike images, a sound defined from a path keeps the extension in its id.
    element.SetAttribute("id", path.c_str());
    ParseSound(element, DefinitionContext());
    return FindSoundRecord(path);
}

} // namespace Vela
