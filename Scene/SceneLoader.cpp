// The scene-file readers of Scene: sections, element kinds, variables and
// graphs. Every format error goes through Fail, which logs the message with
// the file and line and throws xSceneException; LoadFrom (and IncludeFile for
// included files) catches it. An element of an unknown name is skipped whole
// with a warning, so that a misspelt name never moves the elements after it
// to another container.
#include "Scene/Scene.h"

#include "Base/Files/Pak.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Base/Xml/UTFReader.h"
#include "Base/Xml/XMLParser.h"
#include "Renderer/Image.h"
#include "Scene/ClipVar.h"
#include "Scene/FrameRenderable.h"
#include "Scene/Graph.h"
#include "Scene/ImageExRenderable.h"
#include "Scene/ParticleControler.h"
#include "Scene/Particles/kpeParticleSystem.h"
#include "Scene/RenderableString2.h"
#include "Scene/Rotator.h"
#include "Scene/Scaler.h"
#include "Scene/SceneAttributes.h"
#include "Scene/SceneServices.h"
#include "Scene/SoundXAudio.h"
#include "Scene/TimeAnimation.h"
#include "Scene/Variable.h"
#include "Scene/Waver.h"

#include <cctype>
#include <cstdarg>

namespace Vela {

namespace {

// State of the load running on this thread, shared by the nested loads of
// merged files and by included files.
thread_local int tNesting = 0;
// Counts the clips of the whole top-level load, merged files included. LoadFrom resets it only
// when no file is on the chain, so nested loads add to their parent's total, and kMaxClips caps
// that sum.
thread_local std::size_t tClipsThisLoad = 0;
// Holds the normalised names of the files now being read, outermost first. FileChainEntry pushes
// and pops entries. An empty chain tells LoadFrom that it is the top-level load.
thread_local std::vector<std::string> tFileChain;

// Scoped depth counter for ReadElements. The destructor also runs when Fail throws through, so the
// count stays right after a failed element. Because the counter is thread_local, elements of an
// included or merged file count on top of the element that named that file.
class NestingLevel {
public:
    NestingLevel() { ++tNesting; }
    ~NestingLevel() { --tNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// Marks a file as being read while the object lives; refused when the file is
// already being read further up (it includes or merges itself) or the chain
// of files is too long.
class FileChainEntry {
public:
    explicit FileChainEntry(const std::string& name)
    {
        // Every open name is checked with PathsEqual before the length limit. A file that comes
        // back through any chain of includes or merges is therefore refused as self-inclusion, not
        // as too deep.
        for (const std::string& open : tFileChain)
            if (PathsEqual(open, name)) {
                mRefusal = "File " + name + " includes or merges itself";
                return;
            }
        // A refused entry is never pushed, and the destructor pops only when mAccepted is set.
        // This keeps the chain balanced when the load then fails.
        if (tFileChain.size() >= Scene::kMaxFileChain) {
            mRefusal = "File " + name + " is included or merged too deep";
            return;
        }
        tFileChain.push_back(name);
        mAccepted = true;
    }
    ~FileChainEntry()
    {
        if (mAccepted)
            tFileChain.pop_back();
    }
    FileChainEntry(const FileChainEntry&) = delete;
    FileChainEntry& operator=(const FileChainEntry&) = delete;

    bool Accepted() const { return mAccepted; }
    const std::string& Refusal() const { return mRefusal; }

private:
    bool mAccepted = false;
    std::string mRefusal;
};

// Elements without a name, such as text between tags, appear as "#text" in error messages.
const char* ElementName(const XMLElement& element) { return element.mName ? element.mName : "#text"; }

// "L#" before a string-table key marks it as localised; the key alone is kept.
std::string WithoutLocalisationMark(const std::string& text)
{
    // The text must be longer than the mark, so "L#" on its own is kept as it is rather than
    // turned into an empty key. For example, "L#TITLE" becomes "TITLE".
    if (text.size() > 2 && text.compare(0, 2, "L#") == 0)
        return text.substr(2);
    return text;
}

// Damping factors of the pulse and wave modifiers, held to [0, 1].
float ClampDamping(float value)
{
    // !(value > 0) also catches NaN, which becomes 0. For example, -0.5 gives 0, 1.7 gives 1 and
    // 0.3 stays 0.3.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The amplitude, speed and damping (held to [0, 1]) of one modifier axis.
TOscillation ReadOscillation(const XMLElement& element, const char* amplitude, float defaultAmplitude,
                             const char* speed, const char* damping)
{
    TOscillation oscillation;
    ReadFloatAttribute(element, amplitude, oscillation.amplitude, defaultAmplitude);
    ReadFloatAttribute(element, speed, oscillation.speed, 0.0f);
    ReadFloatAttribute(element, damping, oscillation.damping, 0.0f);
    oscillation.damping = ClampDamping(oscillation.damping);
    return oscillation;
}

// Counts the clip itself plus all its descendants, recursively. For example, a clip with two
// children, one of which has a child, counts 4.
std::size_t CountSubtree(const Clip& clip)
{
    std::size_t count = 1;
    for (const Clip::ClipPtr& child : clip.GetChildren())
        count += CountSubtree(*child);
    return count;
}

// Returns the value instead of a success flag. An absent or unparsable attribute gives the
// default.
float ReadFloat(const XMLElement& element, const char* name, float defaultValue)
{
    float value = defaultValue;
    ReadFloatAttribute(element, name, value, defaultValue);
    return value;
}

bool ReadBool(const XMLElement& element, const char* name, bool defaultValue)
{
    bool value = defaultValue;
    ReadBoolAttribute(element, name, value, defaultValue);
    return value;
}

} // namespace

Scene::ClipPtr Scene::NewClip(const std::string& name)
{
    // The budget is charged before the clip exists. When the limit is passed, Fail throws and the
    // load stops without making the clip.
    CountClips(1);
    return Clip::Create(name, mSelf);
}

void Scene::CountClips(std::size_t count)
{
    tClipsThisLoad += count;
    // For example, with kMaxClips at 1000, the 1001st clip of the load, counted across merged
    // files, fails.
    if (tClipsThisLoad > kMaxClips)
        Fail("Scene holds more than %zu clips", kMaxClips);
}

bool Scene::Load(const std::string& path)
{
    std::string normalized = path;
    // The path is normalised before it becomes the chain entry, so two spellings of the same file
    // compare equal in FileChainEntry.
    NormalizePath(normalized);
    return LoadFrom(normalized, [&normalized](XMLParser& parser) {
        return parser.OpenFile(normalized, UTFReader::EncodingSingleByte, true, kPakMaxScene);
    });
}

bool Scene::LoadFromMemory(std::vector<std::uint8_t> bytes, const std::string& name)
{
    // The lambda captures by reference, which is fine because LoadFrom calls it before returning.
    // The byte buffer is moved into the parser.
    return LoadFrom(name, [&bytes, &name](XMLParser& parser) {
        return parser.OpenBuffer(std::move(bytes), UTFReader::EncodingSingleByte, true, name);
    });
}

bool Scene::LoadFrom(const std::string& name, const std::function<bool(XMLParser&)>& open)
{
    // The root and library are replaced before anything is read, so a failed load never leaves
    // clips from an earlier load in place.
    mRoot = Clip::Create("_root", mSelf);
    mLibrary = Clip::Create("_library", mSelf);
    mLoaded = false;
    mLastError.clear();
    if (tFileChain.empty())
        tClipsThisLoad = 0;
    // The entry lives until LoadFrom returns. This keeps the name on the chain while merges inside
    // this file load other scenes.
    const FileChainEntry entry(name);
    try {
        if (!entry.Accepted())
            Fail("%s", entry.Refusal().c_str());
        mParser = std::make_shared<XMLParser>();
        if (!open(*mParser))
            Fail("Nie mogę otworzyć pliku %s", name.c_str());
        // A false result here only means the input held no element at all. A wrong first element
        // has already failed inside ReadDocumentStart.
        if (!ReadDocumentStart(false))
            Fail("Brak sekcji 'root' w scenie !");
        ReadSections();
        // The parser is released on success. After this point, NextElement and ReadElements have
        // nothing to read from.
        mParser.reset();
        mLoaded = true;
        return true;
    } catch (const xSceneException& failure) {
        // A format error replaces the root with an empty one, so a half-built tree is not kept.
        // Fail has already logged the message with its file and line.
        mRoot = Clip::Create("_root", mSelf);
        mLastError = failure.what();
    } catch (const std::exception& failure) {
        // Errors that did not come from Fail were never logged, so they are logged here.
        LOG_ERROR("Scene file '%s' not loaded: %s", name.c_str(), failure.what());
        mLibrary = Clip::Create("_library", mSelf);
        mLastError = failure.what();
    }
    // The throw may have come in the middle of a section, so the section state is reset for the
    // next load.
    mSectionState = kSectionIdle;
    mParser.reset();
    return false;
}

void Scene::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const xSceneException failure(StrFormatV(format, args));
    va_end(args);
    if (mParser)
        LOG_WARNING("Scene file '%s', line %d: %s", mParser->GetFileName().c_str(), mParser->GetCurrentLineNum(),
                    failure.what());
    else
        LOG_WARNING("Scene file not loaded: %s", failure.what());
    throw failure;
}

bool Scene::NextElement(XMLElement& element)
{
    if (mParser->NextElement(element))
        return true;
    // Parser failures become Fail. A false return therefore means only that the input ended
    // without an error.
    if (mParser->HasFailed())
        Fail("%s", mParser->GetErrorText().c_str());
    return false;
}

bool Scene::ReadDocumentStart(bool library)
{
    XMLElement element;
    // The first element must be a start tag. Text or an end tag before it fails at once, so the
    // loop runs at most one full pass.
    for (;;) {
        if (!NextElement(element))
            return false;
        if (element.mKind == XMLElement::KindStart)
            break;
        Fail("Nieoczekiwana sekcja '%s'", ElementName(element));
    }
    // library selects which root element is required: "library" for an included file, "scene" for
    // a scene file.
    if (library && !element.NameIs("library"))
        Fail("Oczekiwalem sekcji 'library'a dostalem '%s'", element.mName);
    if (!library && !element.NameIs("scene"))
        Fail("Oczekiwalem sekcji 'scene'a dostalem '%s'", element.mName);
    return true;
}

void Scene::ExpectEndTag()
{
    XMLElement element;
    // Used by elements that take no children: the very next element must be their end tag, so a
    // nested element fails.
    if (!NextElement(element) || element.mKind != XMLElement::KindEnd)
        Fail("Brak zamkniecia elementu");
}

void Scene::SkipElementTree()
{
    XMLElement element;
    // Called right after a start element has been read, so depth starts at 1 and the loop ends on
    // its matching end tag. For example, after <a>, reading <b>, </b> and </a> moves depth 2, 1,
    // 0.
    for (int depth = 1; depth > 0;) {
        if (!NextElement(element))
            Fail("Brak zamkniecia elementu");
        if (element.mKind == XMLElement::KindStart)
            ++depth;
        else if (element.mKind == XMLElement::KindEnd)
            --depth;
    }
}

void Scene::ReadSections()
{
    bool libraryRead = false;
    bool rootRead = false;
    XMLElement element;
    // Reads the children of "scene" until its end tag, which closes the file's sections.
    for (;;) {
        // A file cut short before the end of "scene" is damaged, not complete.
        if (!NextElement(element))
            Fail("Brak zamkniecia elementu");
        if (element.mKind == XMLElement::KindEnd)
            break;
        if (element.mKind != XMLElement::KindStart)
            Fail("Nieoczekiwana sekcja '%s' ", ElementName(element));
        // "library" and "root" are each accepted once. A second one of either falls to the final
        // branch and fails, while "variables" may appear any number of times.
        if (element.NameIs("library") && !libraryRead) {
            libraryRead = true;
            mSectionState = kSectionLibrary;
            mLibrary = NewClip("_library");
            ReadElements(mLibrary);
        } else if (element.NameIs("root") && !rootRead) {
            rootRead = true;
            mSectionState = kSectionRoot;
            // The root is always named "_root", whatever the file says, so that lookups of "_root"
            // find it.
            element.SetAttribute("name", "_root");
            // When the root fails the platform check, its subtree is skipped and mRoot keeps the
            // empty clip made in LoadFrom. The load still counts as having a root.
            if (!CreateClipFromElement(element, nullptr, true))
                SkipElementTree();
        } else if (element.NameIs("variables")) {
            mSectionState = kSectionVariables;
            ReadVariables();
        } else if (element.NameIs("properties")) {
            SkipElementTree();
        } else {
            Fail("Nieoczekiwana sekcja '%s' ", element.mName);
        }
    }
    if (!rootRead)
        Fail("Brak sekcji 'root' w scenie !");
    mSectionState = kSectionIdle;
}

bool Scene::IncludeFile(const std::string& path)
{
    // The including file's parser is set aside, and put back afterwards, so that file goes on
    // reading from where the include element stands.
    const std::shared_ptr<XMLParser> kept = mParser;
    std::string normalized = path;
    NormalizePath(normalized);
    const FileChainEntry entry(normalized);
    bool included = false;
    try {
        if (!entry.Accepted())
            Fail("%s", entry.Refusal().c_str());
        mParser = std::make_shared<XMLParser>();
        if (!mParser->OpenFile(normalized, UTFReader::EncodingSingleByte, true, kPakMaxScene))
            Fail("Nie mogę otworzyć pliku %s", path.c_str());
        // The included file must start with "library". Its elements are added to this scene's
        // library, not to the section that named the include.
        if (ReadDocumentStart(true)) {
            ReadElements(mLibrary);
            included = true;
        }
    } catch (const xSceneException&) {
        // Logged by Fail; the including file goes on with its next element.
    }
    mParser = kept;
    return included;
}

void Scene::ReadElements(const ClipPtr& container)
{
    const NestingLevel level;
    // Example: with kMaxNesting at 32, the 33rd nested ReadElements call, counted across included
    // and merged files, fails.
    if (tNesting > kMaxNesting)
        Fail("Elements nested deeper than %d levels", kMaxNesting);
    // Reads until the end tag of the element whose children these are, handing each start element
    // to ReadElement.
    ReadChildElements([&](const XMLElement& element) { ReadElement(element, container); });
}

void Scene::ReadElement(const XMLElement& element, const ClipPtr& container)
{
    // Every branch must consume its element through its end tag, by ExpectEndTag, ReadElements or
    // SkipElementTree. Otherwise the elements that follow would be taken as its children.
    if (element.NameIs("include")) {
        ReadIncludeElement(element);
    } else if (element.NameIs("clip")) {
        if (!CreateClipFromElement(element, container, false))
            SkipElementTree();
    } else if (element.NameIs("waver") || element.NameIs("rotator") || element.NameIs("scaler")) {
        ReadModifierElement(element, container);
    } else if (element.NameIs("text") || element.NameIs("text2")) {
        ReadTextElement(element, container);
    } else if (element.NameIs("Image") || element.NameIs("ImageEx")) {
        ReadImageElement(element, container);
    } else if (element.NameIs("FilledRect") || element.NameIs("Frame")) {
        ReadRectElement(element, container, element.NameIs("Frame"));
    } else if (element.NameIs("int") || element.NameIs("float") || element.NameIs("bool") || element.NameIs("string")) {
        ReadValueElement(element, container);
    } else if (element.NameIs("particle")) {
        ReadParticleElement(element, container);
    } else if (element.NameIs("import")) {
        ReadImportElement(element, container);
    } else if (element.NameIs("merge")) {
        ReadMergeElement(element, container);
    } else if (element.NameIs("Animation")) {
        ReadAnimationElement(element, container);
    } else if (element.NameIs("graph")) {
        ReadGraph(element);
    } else if (element.NameIs("Timelines")) {
        ReadTimelines(container);
    } else if (element.NameIs("SoundXAudio")) {
        ReadSoundXAudio(element, container);
    } else {
        LOG_WARNING("Scene file '%s', line %d: unknown element '%s' skipped with its contents",
                    mParser->GetFileName().c_str(), mParser->GetCurrentLineNum(), element.mName);
        SkipElementTree();
    }
}

// Skips the whole subtree when the platform check fails. A false return therefore means the
// element has already been consumed.
bool Scene::PassesOrSkip(const TTransformAttributes& attributes)
{
    if (attributes.PassesPlatform())
        return true;
    SkipElementTree();
    return false;
}

Scene::ClipPtr Scene::CreateClipFromElement(const XMLElement& element, const ClipPtr& parent, bool root)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    // A failed platform check returns null without consuming the children; each caller skips the
    // subtree itself.
    if (!attributes.PassesPlatform())
        return nullptr;
    ClipPtr clip = NewClip(attributes.name);
    ApplyTransformAttributes(*clip, attributes);
    clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
    clip->SetVisible(attributes.visible);
    clip->SetDrawAbsolute(attributes.drawAbsolute);
    clip->SetAbsoluteSize(attributes.absoluteSize);
    // The root clip becomes mRoot before its children are read.
    if (root)
        mRoot = clip;
    ReadElements(clip);
    // After the children, so that they receive it.
    clip->SetColorARGB(attributes.color);
    clip->SetGroup(attributes.group);
    // The clip joins its parent only after its children, colour and group are set, so the parent
    // never holds a half-built clip. The root has no parent and joins nothing.
    if (parent)
        parent->AddChild(clip);
    return clip;
}

void Scene::ReadModifierElement(const XMLElement& element, const ClipPtr& container)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    if (!PassesOrSkip(attributes))
        return;
    ClipPtr clip = NewClip(attributes.name);
    clip->SetGroup(attributes.group);
    ApplyTransformAttributes(*clip, attributes);
    ReadElements(clip);
    clip->SetColorARGB(attributes.color);
    std::shared_ptr<TTransModifer> modifier;
    // The kind is chosen by name. Any element routed here that is neither "waver" nor "scaler"
    // becomes a rotator.
    if (element.NameIs("waver")) {
        auto waver = std::make_shared<TWaver>();
        waver->GetX() = ReadOscillation(element, "fWaveScaleX", 0.0f, "fWaveSpeedX", "fXDampingScaleFact");
        waver->GetY() = ReadOscillation(element, "fWaveScaleY", 0.0f, "fWaveSpeedY", "fYDampingScaleFact");
        waver->GetRotation() = ReadOscillation(element, "fRotateScale", 0.0f, "fRotateSpeed", "fRotDampingScaleFact");
        modifier = waver;
    } else if (element.NameIs("scaler")) {
        auto scaler = std::make_shared<TScaler>();
        // Scale amplitudes default to 1, unlike the waver's 0.
        scaler->GetX() = ReadOscillation(element, "fScaleX", 1.0f, "fScaleSpeedX", "fXDampingScaleFact");
        scaler->GetY() = ReadOscillation(element, "fScaleY", 1.0f, "fScaleSpeedY", "fYDampingScaleFact");
        modifier = scaler;
    } else {
        auto rotator = std::make_shared<TRotator>();
        rotator->SetDamping(ReadFloat(element, "fRotationDampingFact", 0.0f));
        rotator->SetSpeed(ReadFloat(element, "fRotationSpeed", 0.0f));
        rotator->SetMinSpeed(ReadFloat(element, "fRotationMinSpeed", 0.0f));
        modifier = rotator;
    }
    // Modifiers are enabled unless bEnabled says otherwise.
    modifier->SetEnabled(ReadBool(element, "bEnabled", true));
    clip->SetModifier(modifier);
    clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
    clip->SetVisible(attributes.visible);
    container->AddChild(clip);
}

void Scene::ReadTextElement(const XMLElement& element, const ClipPtr& container)
{
    TImageAttributes attributes;
    ReadImageAttributes(element, attributes);
    std::string text;
    ReadStringAttribute(element, "sText", text);
    std::string fontId;
    // When sFont is absent or empty, the font id "FONT_DEFAULT" is used.
    if (!ReadStringAttribute(element, "sFont", fontId))
        fontId = "FONT_DEFAULT";
    // The font is looked up only when the platform check passes. Without a font, no clip is made,
    // but the element is still consumed by ExpectEndTag below.
    Font* font = attributes.PassesPlatform() ? SceneGetFont(fontId) : nullptr;
    if (font) {
        ClipPtr clip = NewClip(attributes.name);
        clip->SetGroup(attributes.group);
        ApplyTransformAttributes(*clip, attributes);
        auto content = std::make_shared<TRenderableString2>(WithoutLocalisationMark(text), font);
        content->SetTint(Color(attributes.color));
        int wrap = 0;
        ReadIntAttribute(element, "WordWrap", wrap, 0);
        // A WordWrap of 0 or less leaves the content without a wrap width.
        if (wrap > 0)
            content->SetWrapWidth(static_cast<float>(wrap));
        content->SetBoxSize(attributes.width, attributes.height);
        content->SetHAlign(attributes.align);
        std::string valign;
        // valign is read again as text because the string content takes its own three values. Any
        // other word leaves the content's own vertical alignment.
        ReadStringAttribute(element, "valign", valign);
        if (valign == "top")
            content->SetVAlign(TRenderableString2::kTop);
        else if (valign == "bottom")
            content->SetVAlign(TRenderableString2::kBottom);
        else if (valign == "center")
            content->SetVAlign(TRenderableString2::kVCenter);
        clip->AttachContent(content);
        clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
        clip->SetVisible(attributes.visible);
        container->AddChild(clip);
    }
    ExpectEndTag();
}

void Scene::ReadImageElement(const XMLElement& element, const ClipPtr& container)
{
    TImageAttributes attributes;
    ReadImageAttributes(element, attributes);
    if (!PassesOrSkip(attributes))
        return;
    ClipPtr clip = NewClip(attributes.name);
    clip->SetGroup(attributes.group);
    // The image is looked up by path. Without it, there is no content and the clip is never added.
    // ReadElements below still runs, so the children are consumed into that unattached clip.
    if (const std::shared_ptr<Image> image = SceneGetImage(attributes.path)) {
        auto content = std::make_shared<TImageExRenderable>(attributes.path);
        content->SetDrawEnabled(attributes.visible);
        content->SetStateFlag(attributes.colorGiven);
        content->SetReverse(attributes.reversed);
        // Draw mode 1 is set only for additive images; otherwise the content keeps its own mode.
        if (attributes.additive)
            content->SetDrawMode(1);
        content->SetTint(Color(attributes.color));
        content->PlayFrom(attributes.startFrame);
        content->SetPanSpeed(attributes.uPan, attributes.vPan);
        content->SetFiltering(attributes.filtering);
        content->SetBlending(attributes.useAlpha);
        if (attributes.paused)
            content->Pause();
        ApplyTransformAttributes(*clip, attributes);
        // The content is anchored by the size of one cel of the image.
        ApplyContentAnchor(*clip, attributes, image->GetCelWidth(), image->GetCelHeight());
        clip->AttachContent(content);
        clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
        container->AddChild(clip);
    }
    ReadElements(clip);
}

void Scene::ReadRectElement(const XMLElement& element, const ClipPtr& container, bool framed)
{
    TImageAttributes attributes;
    ReadImageAttributes(element, attributes);
    // Width and height default to 1 here, not to the record's 0, so a rectangle without sizes is 1
    // by 1. The anchor uses these same values.
    const float width = ReadFloat(element, "width", 1.0f);
    const float height = ReadFloat(element, "height", 1.0f);
    if (attributes.PassesPlatform()) {
        ClipPtr clip = NewClip(attributes.name);
        std::shared_ptr<TRectRenderable> content;
        if (framed) {
            std::string border;
            std::string corner;
            ReadStringAttribute(element, "borderIm", border);
            ReadStringAttribute(element, "cornerIm", corner);
            content = std::make_shared<TFrameRenderable>(width, height, border, corner);
        } else {
            content = std::make_shared<TRectRenderable>(width, height);
        }
        content->SetDrawEnabled(attributes.visible);
        content->SetFillColor(Color(attributes.color));
        ApplyTransformAttributes(*clip, attributes);
        ApplyContentAnchor(*clip, attributes, width, height);
        clip->AttachContent(content);
        clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
        container->AddChild(clip);
    }
    ExpectEndTag();
}

void Scene::ReadValueElement(const XMLElement& element, const ClipPtr& container)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    // A value element makes a hidden clip holding a TClipVar of the type its element name gives.
    // The "string" kind takes the text as it is.
    if (attributes.PassesPlatform()) {
        ClipPtr clip = NewClip(attributes.name);
        clip->SetGroup(attributes.group);
        std::shared_ptr<TClipVar> value;
        if (element.NameIs("int")) {
            int number = 0;
            ReadIntAttribute(element, "value", number, 0);
            value = std::make_shared<TClipVar>(number);
        } else if (element.NameIs("float")) {
            value = std::make_shared<TClipVar>(ReadFloat(element, "value", 0.0f));
        } else if (element.NameIs("bool")) {
            value = std::make_shared<TClipVar>(ReadBool(element, "value", false));
        } else {
            std::string text;
            ReadStringAttribute(element, "value", text);
            value = std::make_shared<TClipVar>(text);
        }
        clip->SetVisible(false);
        clip->SetContent(value);
        container->AddChild(clip);
    }
    ExpectEndTag();
}

void Scene::ReadParticleElement(const XMLElement& element, const ClipPtr& container)
{
    // Without a particle manager, the element is consumed and nothing is made.
    if (!mParticleManager) {
        ExpectEndTag();
        return;
    }
    TImageAttributes attributes;
    ReadImageAttributes(element, attributes);
    // An unknown id makes no emitter and no message: layouts name optional effects.
    const std::shared_ptr<KPE::kpeParticleSystem> system =
        attributes.PassesPlatform() ? SceneCreateParticleSystem(attributes.path) : nullptr;
    if (system) {
        ClipPtr clip = NewClip(attributes.name);
        clip->SetGroup(attributes.group);
        // The system fires at the element's translation, after an optional "delay" (default 0).
        system->FireAt(attributes.transX, attributes.transY, ReadFloat(element, "delay", 0.0f));
        auto controller = std::make_shared<TParticleControler>(system, false);
        clip->SetContent(controller);
        clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
        clip->SetVisible(attributes.visible);
        // bMoveParticles defaults to true.
        controller->SetFollow(ReadBool(element, "bMoveParticles", true));
        system->SetPaused(attributes.paused);
        system->SetInfinite(ReadBool(element, "bInfinite", false));
        // The clip's own colour rather than the system's: the colour every
        // enclosing clip hands down when it is read would replace the system's.
        clip->SetColorARGB(attributes.color);
        // Only the horizontal scale is passed to the system, and only when it differs from 1.
        if (attributes.scaleX != 1.0f)
            system->SetScale(attributes.scaleX);
        system->SetOptional(ReadBool(element, "optional", false));
        ApplyTransformAttributes(*clip, attributes);
        container->AddChild(clip);
    }
    ExpectEndTag();
}

void Scene::ReadImportElement(const XMLElement& element, const ClipPtr& container)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    const ClipPtr source =
        attributes.PassesPlatform() && !attributes.id.empty() ? GetClip("_library." + attributes.id) : nullptr;
    if (source) {
        // Copies of copies grow fast; they count against the clip budget before they are made.
        CountClips(CountSubtree(*source));
        ClipPtr copy = source->Duplicate();
        // The copy takes the import element's name and its own look and group, then its placement
        // on top of the copied one.
        copy->SetName(attributes.name);
        copy->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
        copy->SetVisible(attributes.visible);
        copy->SetColorARGB(attributes.color);
        copy->SetGroup(attributes.group);
        ApplyTransformAttributes(*copy, attributes);
        container->AddChild(copy);
    }
    ExpectEndTag();
}

std::shared_ptr<Scene> Scene::LoadOtherScene(const std::string& path)
{
    // The file is opened through the pak only to check that it exists, then closed at once; Load
    // opens it again.
    PakFile* file = PakOpen(path.c_str());
    if (!file) {
        LOG_WARNING("Scene file '%s' to merge is missing", path.c_str());
        return nullptr;
    }
    PakClose(file);
    std::shared_ptr<Scene> other = Create();
    // The particle manager is shared so that particle elements in the other scene are not dropped.
    // Its Load runs on this thread, so it shares the file chain and the clip budget.
    other->SetParticleManager(mParticleManager);
    // A failed load returns null. The other scene has already logged its error.
    if (!other->Load(path))
        return nullptr;
    return other;
}

void Scene::ReadMergeElement(const XMLElement& element, const ClipPtr& container)
{
    std::string path;
    ReadStringAttribute(element, "scene", path);
    const std::shared_ptr<Scene> other = path.empty() ? nullptr : LoadOtherScene(path);
    // Inside the root section the other scene's root children are taken; anywhere else, its
    // library children.
    const ClipPtr source = other ? other->GetClip(mSectionState == kSectionRoot ? "_root" : "_library") : nullptr;
    if (source) {
        // The child list is copied because RemoveChild changes the source's children during the
        // loop.
        const Clip::ChildList children = source->GetChildren();
        for (const ClipPtr& child : children) {
            // A child whose name is already in the container is left out, so the container's own
            // clip of that name wins.
            if (container->FindChild(child->GetName()))
                continue;
            source->RemoveChild(child);
            container->AddChild(child);
        }
        // Called once after all moves, not once per child.
        container->OnTransformChanged();
    }
    ExpectEndTag();
}

void Scene::ReadIncludeElement(const XMLElement& element)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    // Includes are honoured only in the library section, and only when the platform check passes.
    // The "name" attribute holds the file path. Elsewhere the element is consumed and ignored.
    if (attributes.PassesPlatform() && mSectionState == kSectionLibrary && !attributes.name.empty())
        IncludeFile(attributes.name);
    ExpectEndTag();
}

// Visibility is passed apart from the record, so sound clips can be hidden whatever "visible"
// says. The clip is added to the container at once.
Scene::ClipPtr Scene::AddPlacedClip(const TTransformAttributes& attributes, bool visible, const ClipPtr& container)
{
    ClipPtr clip = NewClip(attributes.name);
    ApplyTransformAttributes(*clip, attributes);
    clip->SetDrawCenter(attributes.drawCenter, attributes.centerColor);
    clip->SetVisible(visible);
    clip->SetDrawAbsolute(attributes.drawAbsolute);
    clip->SetColorARGB(attributes.color);
    clip->SetGroup(attributes.group);
    container->AddChild(clip);
    return clip;
}

void Scene::ReadAnimationElement(const XMLElement& element, const ClipPtr& container)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    if (!PassesOrSkip(attributes))
        return;
    std::string jumpTo;
    ReadStringAttribute(element, "jumpto", jumpTo);
    // Added before its children are read, unlike a plain clip.
    const ClipPtr clip = AddPlacedClip(attributes, attributes.visible, container);
    auto timeline = std::make_shared<TTimeAnimation>();
    timeline->SetTarget(clip);
    // jumpto is stored as given; an absent attribute leaves it empty.
    timeline->SetJumpTo(jumpTo);
    clip->SetContent(timeline);
    ReadElements(clip);
}

void Scene::ReadTimelines(const ClipPtr& container)
{
    // Outside an "Animation" there is no timeline to receive them: read and dropped.
    const auto timeline = std::dynamic_pointer_cast<TTimeAnimation>(container->GetContent());
    if (!timeline)
        LOG_WARNING("Scene file '%s', line %d: timelines outside an animation are ignored",
                    mParser->GetFileName().c_str(), mParser->GetCurrentLineNum());
    ReadChildElements([&](const XMLElement& element) {
        if (element.NameIs("Timeline")) {
            TKeyframeTrack track;
            ReadTimeline(element, track);
            if (timeline)
                timeline->AddTrack(std::move(track));
        } else if (element.NameIs("NamedFrames")) {
            // Named frames are still read without a timeline; ReadNamedFrames drops them itself.
            ReadNamedFrames(timeline);
        } else {
            SkipElementTree();
        }
    });
}

void Scene::ReadChildElements(const std::function<void(const XMLElement&)>& readStart)
{
    XMLElement element;
    for (;;) {
        if (!NextElement(element))
            Fail("Brak zamkniecia elementu");
        if (element.mKind == XMLElement::KindEnd)
            return;
        if (element.mKind == XMLElement::KindStart)
            readStart(element);
    }
}

void Scene::ReadTimeline(const XMLElement& element, TKeyframeTrack& track)
{
    // Every timeline needs a non-empty Id. Without one, the load fails.
    if (!ReadStringAttribute(element, "Id", track.name))
        Fail("Brak atrybutu 'Id' w sekcji 'Timeline'");
    ReadChildElements([&](const XMLElement& child) {
        if (child.NameIs("KeyFrame")) {
            // The key is appended first and then filled in place, so its order matches the file.
            track.keys.emplace_back();
            ReadKeyFrame(track.keys.back());
        } else {
            SkipElementTree();
        }
    });
}

namespace {

VelaVector2 ReadVectorAttributes(const XMLElement& element)
{
    VelaVector2 value;
    // A missing coordinate reads as 0.
    ReadFloatAttribute(element, "x", value.x, 0.0f);
    ReadFloatAttribute(element, "y", value.y, 0.0f);
    return value;
}

template <typename T, typename Reader>
std::optional<T> ReadValue(const XMLElement& element, Reader reader, T defaultValue)
{
    // Always returns a value, the attribute's or the default. A value child that is present
    // therefore marks the key's field as set even without a "value".
    T value = defaultValue;
    reader(element, "value", value, defaultValue);
    return value;
}

// A frame number; -1 when absent or when the text does not start with one
// (plain int attributes would read such a text as frame 0).
int ReadFrameAttribute(const XMLElement& element, const char* name)
{
    std::string text;
    ReadStringAttribute(element, name, text);
    // Only the first character after leading spaces, tabs and signs is checked. For example,
    // "abc", "" and "+x" give -1, while "12" goes on to the int reader.
    const std::size_t first = text.find_first_not_of(" \t+-");
    if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[first])))
        return -1;
    int frame = -1;
    ReadIntAttribute(element, name, frame, -1);
    return frame;
}

// One value child of a "KeyFrame"; other children leave the key as it is.
void ReadKeyValue(const XMLElement& element, TKeyframeAttributes& key)
{
    if (element.NameIs("Time")) {
        // Time, Position, Scale and Pivot are always written. A missing or unreadable time becomes
        // -1.
        key.time = ReadFrameAttribute(element, "value");
    } else if (element.NameIs("Interpolation")) {
        ReadIntAttribute(element, "value", key.interpolation, TKeyframeAttributes::kLinear);
    } else if (element.NameIs("Position")) {
        key.position = ReadVectorAttributes(element);
    } else if (element.NameIs("Scale")) {
        key.scale = ReadVectorAttributes(element);
    } else if (element.NameIs("Pivot")) {
        key.pivot = ReadVectorAttributes(element);
    } else if (element.NameIs("Rotation")) {
        key.rotation = ReadValue(element, ReadFloatAttribute, 0.0f);
    } else if (element.NameIs("Show")) {
        key.show = ReadValue(element, ReadBoolAttribute, true);
    } else if (element.NameIs("Opacity")) {
        key.opacity = ReadValue(element, ReadFloatAttribute, 1.0f);
    } else if (element.NameIs("Volume")) {
        key.volume = ReadValue(element, ReadFloatAttribute, 0.0f);
    } else if (element.NameIs("ImagePath")) {
        // The optional strings are engaged even when "value" is absent, so an empty ImagePath,
        // File or Text is still set on the key.
        key.imagePath.emplace();
        ReadStringAttribute(element, "value", *key.imagePath);
    } else if (element.NameIs("File")) {
        key.file.emplace();
        ReadStringAttribute(element, "value", *key.file);
    } else if (element.NameIs("Text")) {
        key.text.emplace();
        ReadStringAttribute(element, "value", *key.text);
    } else if (element.NameIs("TextColor")) {
        int argb = -1;
        // The default -1 becomes 0xFFFFFFFF, opaque white, after the cast.
        ReadIntAttribute(element, "value", argb, -1);
        key.textColor = Color(static_cast<std::uint32_t>(argb));
    } else if (element.NameIs("State")) {
        int state = 2;
        ReadIntAttribute(element, "value", state, 2);
        // Only 2 and 4 change the key: 2 gives true and 4 gives false. A State child without a
        // value reads 2 and so gives true; other numbers leave the key as it was.
        if (state == 2 || state == 4)
            key.state = state == 2;
    }
}

int ParseCommand(const std::string& text)
{
    static const char* const kCommands[] = {"play", "stop", "goto", "gotoandplay", "gotoandstop"};
    // Returns the word's index, so "play" is 0 and "gotoandstop" is 4. Matching is exact and
    // case-sensitive, and an empty or unknown command gives kNone.
    for (int i = 0; i < 5; ++i)
        if (text == kCommands[i])
            return i;
    return TNamedFrame::kNone;
}

} // namespace

void Scene::ReadKeyFrame(TKeyframeAttributes& key)
{
    ReadChildElements([&](const XMLElement& child) {
        // SkipElementTree after each child consumes it through its end, so anything nested inside
        // a value child is ignored.
        ReadKeyValue(child, key);
        SkipElementTree();
    });
}

void Scene::ReadNamedFrames(const std::shared_ptr<TTimeAnimation>& timeline)
{
    ReadChildElements([&](const XMLElement& child) {
        // Children other than NamedFrame are skipped.
        if (!child.NameIs("NamedFrame")) {
            SkipElementTree();
            return;
        }
        TNamedFrame namedFrame;
        std::string command;
        ReadStringAttribute(child, "Name", namedFrame.name);
        // A missing or non-numeric Time gives frame -1.
        namedFrame.frame = ReadFrameAttribute(child, "Time");
        ReadStringAttribute(child, "Command", command);
        namedFrame.command = ParseCommand(command);
        ReadStringAttribute(child, "CommandParams", namedFrame.parameter);
        ReadIntAttribute(child, "delay", namedFrame.delay, 0);
        ReadBoolAttribute(child, "random_delay", namedFrame.random, false);
        // Only a positive delay counts as a delay; 0 or a negative value leaves hasDelay false.
        namedFrame.hasDelay = namedFrame.delay > 0;
        // Read through its end before the jump-to label runs, which may call back into game code.
        SkipElementTree();
        if (timeline)
            timeline->AddNamedFrame(namedFrame);
    });
}

void Scene::ReadSoundXAudio(const XMLElement& element, const ClipPtr& container)
{
    TTransformAttributes attributes;
    ReadTransformAttributes(element, attributes);
    std::string path;
    ReadStringAttribute(element, "path", path);
    float volume = 1.0f;
    ReadFloatAttribute(element, "volume", volume, 1.0f);
    // An empty path or the word "null" makes no sound clip. The element is still consumed.
    if (!path.empty() && path != "null") {
        // Sound clips are always hidden, whatever "visible" says.
        const ClipPtr clip = AddPlacedClip(attributes, false, container);
        auto sound = std::make_shared<TSoundXAudio>(path);
        sound->SetVolume(volume);
        clip->SetContent(sound);
    }
    ExpectEndTag();
}

void Scene::AddVariable(const std::string& name, const VariablePtr& variable)
{
    // The list keeps every variable in reading order, while the map is looked up by name.
    mVariables.push_back(variable);
    mVariablesByName.emplace(name, variable);
}

void Scene::ReadVariables()
{
    XMLElement element;
    for (;;) {
        if (!NextElement(element))
            Fail("Brak zamkniecia elementu");
        if (element.mKind == XMLElement::KindEnd)
            return;
        // Every child of "variables" must be var, struct or merge, and ExpectEndTag below means
        // none of them may have children.
        if (element.mKind != XMLElement::KindStart)
            Fail("Nieoczekiwana sekcja '%s' ", ElementName(element));
        std::string name;
        if (element.NameIs("var")) {
            // A var without a name is ignored; its value defaults to an empty string.
            if (ReadStringAttribute(element, "name", name)) {
                auto variable = std::make_shared<Variable>();
                ReadStringAttribute(element, "value", variable->mValue);
                AddVariable(name, variable);
            }
        } else if (element.NameIs("struct")) {
            if (ReadStringAttribute(element, "name", name)) {
                auto variable = std::make_shared<Variable>();
                variable->mFields = std::make_shared<Variable::FieldList>();
                // Every attribute becomes a field in the element's order, "name" included, with
                // any localisation mark removed.
                for (const auto& [field, value] : element.GetAttributes())
                    variable->mFields->push_back({field, WithoutLocalisationMark(value)});
                AddVariable(name, variable);
            }
        } else if (element.NameIs("merge")) {
            ReadVariableMerge(element);
        } else {
            Fail("Nieoczekiwany obiekt '%s' ", element.mName);
        }
        ExpectEndTag();
    }
}

void Scene::ReadVariableMerge(const XMLElement& element)
{
    std::string path;
    ReadStringAttribute(element, "scene", path);
    const std::shared_ptr<Scene> other = path.empty() ? nullptr : LoadOtherScene(path);
    if (!other)
        return;
    // The other scene's variables are shared, not copied, and added through AddVariable like local
    // ones.
    for (const auto& [name, variable] : other->GetVariableMap())
        AddVariable(name, variable);
}

void Scene::ReadGraph(const XMLElement& element)
{
    auto graph = std::make_shared<TGraph>();
    std::string name;
    ReadStringAttribute(element, "name", name);
    graph->SetName(name);
    XMLElement child;
    for (;;) {
        if (!NextElement(child))
            Fail("Brak zamkniecia elementu");
        if (child.mKind == XMLElement::KindEnd)
            break;
        // Every start child becomes a node, whatever its name; text between nodes is passed over.
        if (child.mKind != XMLElement::KindStart)
            continue;
        auto node = std::make_shared<TGraphNode>();
        ReadGraphNode(child, *node);
        graph->AddNode(node);
    }
    // Edge costs are computed once, after every node is known, so neighbours may name nodes that
    // come later.
    graph->ComputeEdgeCosts();
    mGraphs.push_back(graph);
}

void Scene::ReadGraphNode(const XMLElement& element, TGraphNode& node)
{
    ReadStringAttribute(element, "name", node.mName);
    ReadStringAttribute(element, "id", node.mId);
    node.mX = ReadFloat(element, "transx", 0.0f);
    node.mY = ReadFloat(element, "transy", 0.0f);
    // A group missing from the node means all groups.
    ReadBitMaskAttribute(element, "group", node.mGroup, 0xFFFFFFFFu);
    // Only the node's own "neighbour" children count; anything deeper is passed over.
    XMLElement item;
    // Every start tag raises the depth and every end tag lowers it, and only neighbours at depth 1
    // are read. For example, in <node><neighbour/><x><neighbour/></x></node>, only the first
    // neighbour counts.
    for (int depth = 1; depth > 0;) {
        if (!NextElement(item))
            Fail("Brak zamkniecia elementu");
        if (item.mKind == XMLElement::KindEnd) {
            --depth;
            continue;
        }
        if (item.mKind != XMLElement::KindStart)
            continue;
        std::string target;
        if (depth == 1 && item.NameIs("neighbour") && ReadStringAttribute(item, "name", target)) {
            auto link = std::make_shared<TGraphNeighbour>();
            link->mName = target;
            // A missing weight is 0; a neighbour without a name is ignored.
            link->mCost = ReadFloat(item, "weight", 0.0f);
            ReadBitMaskAttribute(item, "group", link->mGroup, 0xFFFFFFFFu);
            node.mNeighbours.push_back(link);
        }
        ++depth;
    }
}

} // namespace Vela
