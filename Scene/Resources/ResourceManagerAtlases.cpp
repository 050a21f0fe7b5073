// Atlas descriptions: which image paths lie where in which atlas texture.
// Read per group before the group loads; each Image element places the
// matching image records in its atlas, and the first of them to load brings
// the atlas texture for all. A piece whose atlas texture does not load falls
// back to its own file.
#include "Scene/Resources/ResourceManager.h"

#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Base/Xml/UTFReader.h"
#include "Base/Xml/XMLParser.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageLib.h"
#include "Renderer/ImageTexture.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"
#include "Renderer/RendererLock.h"
#include "Scene/SceneServices.h"

#include <cstdlib>
#include <mutex>

namespace Vela {

namespace {

// An atlas side: unreadable text gives 1024, absent 0; rounded up to a power
// of two, at least 1 and at most the largest image side.
std::int32_t AtlasSide(const XMLElement& element, const char* name)
{
    std::string text;
    int value = 0;
    if (element.GetAttribute(name, text) && !StringToInt(text, value))
        value = 1024;
    // Doubles from 1 until the side reaches the attribute's value or ImageLib::kMaxImageSide. For
    // example, 600 gives 1024, 1024 stays 1024, and an absent attribute (value 0) or a negative
    // one gives 1.
    std::int32_t side = 1;
    while (side < value && side < ImageLib::kMaxImageSide)
        side *= 2;
    return side;
}

// Strictly decimal; anything else rejects the description.
bool DecimalAttribute(const XMLElement& element, const char* name, std::int32_t& out)
{
    std::string text;
    if (!element.GetAttribute(name, text))
        return false;
    text = Trim(text);
    // At most 9 characters, so even nine digits (999999999) or a minus sign with eight digits fits
    // in an int32, and the strtol result below can be cast without overflow.
    if (text.empty() || text.size() > 9)
        return false;
    // A leading minus is allowed. A lone "-" has no digits and is rejected just below.
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // Every character after the optional sign has been checked to be a digit, so strtol reads the
    // whole text.
    out = static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

// Walks one atlas description as a stream of XML elements. The root is either a single AtlasSet or
// a MetaAtlas holding several. Each Atlas becomes one AtlasDesc, and each Image inside it is
// handed to the Placer with its path, ids and placement.
class AtlasFileReader {
public:
    AtlasFileReader(XMLParser& parser, std::string textureBase) : mParser(parser), mTextureBase(std::move(textureBase))
    {
    }

    using Placer = std::function<void(const std::string&, const std::vector<std::string>&, const AtlasInfo&)>;

    // mPlace keeps only the address of place, so the placer must outlive this call. The reader has
    // no other entry point.
    bool Read(const Placer& place)
    {
        mPlace = &place;
        XMLElement element(false);
        if (!mParser.NextElement(element) || element.mKind != XMLElement::KindStart)
            return false;
        // A bare AtlasSet is set 0, so its atlas names carry no set part. Sets inside a MetaAtlas
        // are numbered from 1.
        if (element.NameIs("AtlasSet"))
            return ReadSet(0);
        if (!element.NameIs("MetaAtlas"))
            return false;
        int setNumber = 0;
        while (mParser.NextElement(element)) {
            // The end tag here closes the MetaAtlas. Any other start element than AtlasSet, or a
            // failed set, rejects the whole description.
            if (element.mKind == XMLElement::KindEnd)
                return true;
            if (element.mKind != XMLElement::KindStart)
                continue;
            if (!element.NameIs("AtlasSet") || !ReadSet(++setNumber))
                return false;
        }
        // Input ran out before the closing tag. That counts as accepted only if the parser did not
        // fail.
        return !mParser.HasFailed();
    }

private:
    bool ReadSet(int setNumber)
    {
        XMLElement element(false);
        int atlasNumber = 0;
        while (mParser.NextElement(element)) {
            if (element.mKind == XMLElement::KindEnd)
                return true;
            if (element.mKind != XMLElement::KindStart)
                continue;
            // Atlases are numbered 1, 2, … in document order within their set, and the number goes
            // into the texture name.
            if (!element.NameIs("Atlas") || !ReadAtlas(element, setNumber, ++atlasNumber))
                return false;
        }
        return !mParser.HasFailed();
    }

    bool ReadAtlas(const XMLElement& atlas, int setNumber, int atlasNumber)
    {
        auto desc = std::make_shared<AtlasDesc>();
        desc->mTextureWidth = AtlasSide(atlas, "width");
        desc->mTextureHeight = AtlasSide(atlas, "height");
        // With a texture base "tex/ui", set 2 and atlas 3 give "tex/ui2_3", while set 0 with atlas
        // 3 gives "tex/ui3".
        desc->mName = mTextureBase + (setNumber > 0 ? std::to_string(setNumber) + "_" : std::string()) +
                      std::to_string(atlasNumber);
        XMLElement element(false);
        while (mParser.NextElement(element)) {
            if (element.mKind == XMLElement::KindEnd)
                return true;
            // Text inside an Atlas rejects the description. Unknown child elements are skipped
            // whole.
            if (element.mKind == XMLElement::KindText)
                return false;
            if (!element.NameIs("Image")) {
                if (!mParser.SkipElement(element))
                    return false;
                continue;
            }
            // Every Image of this Atlas receives the same AtlasDesc, so all its pieces share one
            // texture and one image count.
            if (!ReadImage(element, desc))
                return false;
        }
        return !mParser.HasFailed();
    }

    bool ReadImage(const XMLElement& image, const std::shared_ptr<AtlasDesc>& desc)
    {
        std::string path;
        AtlasInfo placement;
        // path, X and Y are required. W and H may be absent, but if present they must be strictly
        // decimal.
        if (!image.GetAttribute("path", path) || !DecimalAttribute(image, "X", placement.mX) ||
            !DecimalAttribute(image, "Y", placement.mY))
            return false;
        std::string text;
        if ((image.GetAttribute("W", text) && !DecimalAttribute(image, "W", placement.mW)) ||
            (image.GetAttribute("H", text) && !DecimalAttribute(image, "H", placement.mH)))
            return false;
        bool rotated = false;
        // The result of StringToBool is not checked, so unreadable text does not reject the image.
        if (image.GetAttribute("rot", text))
            StringToBool(text, rotated);
        placement.mRotated = rotated;
        placement.mDesc = desc;
        std::vector<std::string> ids;
        XMLElement element(false);
        bool closed = false;
        // Reads the Image's children up to its end tag. Only ID children count; other elements are
        // skipped whole.
        while (!closed && mParser.NextElement(element)) {
            if (element.mKind == XMLElement::KindEnd) {
                closed = true;
                continue;
            }
            if (element.mKind == XMLElement::KindText)
                return false;
            if (!element.NameIs("ID")) {
                if (!mParser.SkipElement(element))
                    return false;
                continue;
            }
            std::string id;
            const bool hasId = element.GetAttribute("id", id);
            // An ID must close right after its start tag. An ID without an id attribute is
            // consumed but adds nothing.
            if (!mParser.NextElement(element) || element.mKind != XMLElement::KindEnd)
                return false;
            if (hasId)
                ids.push_back(id);
        }
        // If input ended without the Image's end tag, the piece is still placed unless the parser
        // failed.
        if (!closed && mParser.HasFailed())
            return false;
        // With no ids, a single empty id is passed. PlaceAtlasImage treats it as matching any
        // record by path alone.
        if (ids.empty())
            ids.emplace_back();
        (*mPlace)(path, ids, placement);
        return true;
    }

    XMLParser& mParser;
    std::string mTextureBase;
    const Placer* mPlace = nullptr;
};

} // namespace

bool ResourceManager::LoadGroupAtlases(const std::string& name)
{
    // The extension counts only if its dot lies after the last separator. For example,
    // "ui/menu.xml" splits into "ui/menu" and ".xml", while "ui.v2/menu" has no extension and gets
    // ".xml".
    const std::string path = mAtlasFolder + name;
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("/\\");
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    const std::string base = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : ".xml";
    bool accepted = false;
    // Every variant that exists is read, not only the first. The result is true if at least one
    // was read fully, and false if none exists.
    for (const char* suffix : {"", "_auto_png", "_auto_pnghq"}) {
        const std::string file = base + suffix + extension;
        if (!PakExists(file.c_str()))
            continue;
        if (ReadAtlasFile(file))
            accepted = true;
        else
            LOG_ERROR("atlas description %s rejected; pieces placed before the fault stay", file.c_str());
    }
    return accepted;
}

bool ResourceManager::ReadAtlasFile(const std::string& path)
{
    XMLParser parser;
    if (!parser.OpenFile(path, UTFReader::EncodingSingleByte, true, kPakMaxManifest))
        return false;
    // Atlas texture names are built from the atlas texture folder plus this description's file
    // name, then the set and atlas numbers.
    AtlasFileReader reader(parser, mAtlasTextureFolder + GetFileName(path, true));
    // place lives on this stack frame through Read, which keeps only a pointer to it.
    const AtlasFileReader::Placer place = [this](const std::string& imagePath, const std::vector<std::string>& ids,
                                                 const AtlasInfo& placement) {
        PlaceAtlasImage(imagePath, ids, placement);
    };
    return reader.Read(place);
}

// One Image object is created per Image element and shared by every record the piece reaches.
void ResourceManager::PlaceAtlasImage(const std::string& path, const std::vector<std::string>& ids,
                                      const AtlasInfo& placement)
{
    const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
    const std::shared_ptr<Image> image = renderer ? renderer->CreateImage() : nullptr;
    // Without a renderer nothing is placed, and the records keep whatever they had.
    if (!image) {
        LOG_ERROR("no image object for the atlas piece %s: no renderer", path.c_str());
        return;
    }
    bool counted = false;
    for (const std::string& id : ids) {
        ImageRes* record = nullptr;
        {
            std::lock_guard<CriticalSection> lock(mMutex);
            // Matches by id (any id when empty) and by path compared with or without extension on
            // either side. For example, record path "images/btn.png" matches atlas path
            // "images/btn". The first match in map order wins.
            for (const auto& entry : mImageMap) {
                const ImageRes& candidate = *entry.second;
                if ((id.empty() || candidate.mId == id) &&
                    (PathsEqual(candidate.mPath, path) || PathsEqual(RemoveExtension(candidate.mPath), path) ||
                     PathsEqual(candidate.mPath, RemoveExtension(path)))) {
                    record = entry.second.get();
                    break;
                }
            }
        }
        if (!record) {
            // A record is defined from the path even for a named id. It takes the piece only when
            // the id is empty; a named id that matched nothing is skipped.
            ImageRes* defined = DefineImageFromPath(path);
            if (!id.empty() || !defined)
                continue;
            record = defined;
        }
        // Atlas state is changed with the renderer lock and then the loading lock held, which is
        // what lets ReadAtlasTextureFor look with the loading lock alone.
        RendererLock rendererLock;
        std::lock_guard<CriticalSection> loading(mLoadLock);
        // A record moving out of another atlas takes its piece out of that atlas's count.
        if (record->mAtlasInfo && record->mAtlasInfo->mDesc)
            --record->mAtlasInfo->mDesc->mImageCount;
        // The new atlas's count rises once per call, at the first record that takes the piece. The
        // count later serves as the texture's generation.
        if (!counted) {
            ++placement.mDesc->mImageCount;
            counted = true;
        }
        // Each record gets its own copy of the placement, while the AtlasDesc stays shared.
        record->mAtlasInfo = std::make_shared<AtlasInfo>(placement);
        record->mImage = image;
        SceneImagesChanged();
    }
}

// Returns an empty read when there is nothing to load: no image, no placement, no atlas, a texture
// already valid, or the atlas texture still alive. Otherwise it copies the atlas data under the
// loading lock and reads the texture outside it.
ResourceManager::AtlasTextureRead ResourceManager::ReadAtlasTextureFor(ImageRes& record)
{
    AtlasTextureRead read;
    std::string name;
    int width = 0;
    int height = 0;
    int generation = 0;
    {
        // The loading lock alone guards the records' atlas state (its writers
        // hold both locks); the renderer's lock is not needed to look.
        CriticalSectionLock loading(mLoadLock);
        if (!record.mImage || !record.mAtlasInfo || !record.mAtlasInfo->mDesc || record.mImage->IsTextureValid())
            return read;
        const AtlasDesc& desc = *record.mAtlasInfo->mDesc;
        if (!desc.mTexture.expired())
            return read;
        read.mDesc = record.mAtlasInfo->mDesc;
        name = desc.mName;
        width = desc.mTextureWidth;
        height = desc.mTextureHeight;
        // The image count at the time of the look becomes the required generation of the texture
        // being read.
        generation = desc.mImageCount;
    }
    const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
    read.mTexture = renderer ? renderer->CreateTexture() : nullptr;
    if (!read.mTexture)
        return read;
    // A texture nobody else sees yet: it takes the renderer's lock itself,
    // and only to install what it read.
    read.mTexture->SetRequiredGeneration(generation);
    read.mLoaded = LoadAtlasTexture(*read.mTexture, name, width, height, record.mHighQuality);
    return read;
}

// Expects record.mAtlasInfo to be set. The texture comes from one of three sources: an atlas
// texture still alive, the texture from read if it belongs to this atlas, or a fresh read made
// here.
bool ResourceManager::LoadAtlasPiece(ImageRes& record, const AtlasTextureRead& read)
{
    AtlasInfo& info = *record.mAtlasInfo;
    bool loaded = false;
    if (info.mDesc) {
        AtlasDesc& desc = *info.mDesc;
        std::shared_ptr<ImageTexture> texture = desc.mTexture.lock();
        if (texture) {
            // Another load read the atlas first (or this one read it for nothing).
            loaded = desc.mLoaded;
        } else {
            const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared();
            // A read made for a different atlas (the record was placed again since) is not used.
            texture = read.mDesc == info.mDesc ? read.mTexture : nullptr;
            loaded = texture && read.mLoaded;
            if (!texture && renderer) {
                // Placed in this atlas after the look (a description read meanwhile).
                texture = renderer->CreateTexture();
                if (texture) {
                    texture->SetRequiredGeneration(desc.mImageCount);
                    loaded = LoadAtlasTexture(*texture, desc.mName, desc.mTextureWidth, desc.mTextureHeight,
                                              record.mHighQuality);
                }
            }
            if (texture) {
                if (loaded) {
                    // Pieces may have been placed between the read and now, so the texture's
                    // generation is brought up to the current count.
                    texture->SetRequiredGeneration(desc.mImageCount);
                    texture->SetGeneration(desc.mImageCount);
                } else {
                    LOG_WARNING("atlas texture %s not loaded; its pieces load their own files", desc.mName.c_str());
                    // A blank texture is still installed so the atlas gets a texture, and later
                    // pieces see mLoaded false instead of reading again.
                    texture->CreateBlankInBudget(desc.mTextureWidth, desc.mTextureHeight);
                }
                // mTexture is weak. Once nothing else holds the texture it expires, and
                // ReadAtlasTextureFor will read it again.
                desc.mTexture = texture;
                desc.mLoaded = loaded;
            }
        }
        if (texture)
            record.mImage->SetTexture(texture);
        // Dropping the atlas here means this piece never looks for the atlas texture again.
        info.mDesc.reset();
    }
    record.mImage->SetAtlasPlacement(info.mX, info.mY, info.mRotated, info.mW, info.mH);
    // Only a loaded piece reports loading. On false the caller is left to load the piece's own
    // file.
    if (loaded)
        record.mImage->OnLoaded(record.mPath, "");
    return loaded;
}

} // namespace Vela
