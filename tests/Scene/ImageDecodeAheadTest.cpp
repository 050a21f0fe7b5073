// Decoding image files ahead of loading: the worker pool's jobs (taken once,
// decoded by the taker when not yet started, a key queued twice keeping its
// first job, clearing waiting for a running decode), and the resource
// manager's use of it: pictures decode while a frame holds the renderer's
// lock, and are installed in the groups' order, each decoded once.
#include "Support/MountedScratchFolder.h"
#include "Support/RecordingRenderer.h"
#include "Support/InstalledRenderer.h"
#include "Support/ResourceFiles.h"

#include "Scene/Resources/ImageDecodeAhead.h"
#include "Base/ResourceSoundLoader.h"
#include "Scene/Resources/ResourceManager.h"
#include "Scene/Resources/cResGroup.h"
#include "Scene/Resources/cResInstance.h"
#include "Renderer/Image.h"
#include "Renderer/RendererLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using namespace Vela;

namespace {

// What the watched images did, from any thread.
class DecodeWatchLog {
public:
    void Decoded(const std::string& path)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        ++mDecodes[path];
        ++mDecodedCount;
    }
    void Installed(const std::string& path)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mInstalled.push_back(path);
    }
    int DecodedCount() const { return mDecodedCount.load(); }
    std::map<std::string, int> Decodes() const
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return mDecodes;
    }
    std::vector<std::string> Installs() const
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return mInstalled;
    }

private:
    mutable std::mutex mMutex;
    std::map<std::string, int> mDecodes;
    std::vector<std::string> mInstalled;
    std::atomic<int> mDecodedCount{0};
};

// Decodes its files as a device image does and installs them under the
// renderer's lock, telling the log.
class DecodeWatchImage : public Image {
public:
    explicit DecodeWatchImage(DecodeWatchLog& log) : mLog(log) {}

    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override
    {
        DecodedImageFile file = Image::DecodeFile(colorPath, alphaPath);
        file.mPixels = LoadImageWithAlpha(colorPath, alphaPath, file.mWidth, file.mHeight, false);
        file.mDecoded = file.mPixels != nullptr;
        mLog.Decoded(file.mColorPath);
        return file;
    }
    bool LoadDecoded(DecodedImageFile& file) override
    {
        RendererLock lock;
        mLog.Installed(file.mColorPath);
        mPixels = std::move(file.mPixels);
        SetPixelSize(file.mWidth, file.mHeight);
        SetTextureValid(mPixels != nullptr);
        return mTextureValid;
    }
    bool LoadFromFile(const char* colorPath, const char* alphaPath) override
    {
        DecodedImageFile file = DecodeFile(colorPath, alphaPath);
        return LoadDecoded(file);
    }
    bool IsTextureValid() override { return mTextureValid; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return false; }

private:
    DecodeWatchLog& mLog;
    PixelArray mPixels;
};

class DecodeWatchRenderer : public TestSupport::RecordingRenderer {
public:
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<DecodeWatchImage>(log); }

    DecodeWatchLog log;
};

// A decode that waits for a release, so a test can hold a worker busy.
class HeldDecodeImage : public Image {
public:
    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override
    {
        started = true;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
        return Image::DecodeFile(colorPath, alphaPath);
    }
    bool LoadFromFile(const char*, const char*) override { return true; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return false; }

    mutable std::atomic<bool> started{false};
    mutable std::atomic<bool> finished{false};
    std::atomic<bool> released{false};
};

// Remembers the thread that decoded it.
class ThreadNotingImage : public Image {
public:
    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override
    {
        decoder = std::this_thread::get_id();
        return Image::DecodeFile(colorPath, alphaPath);
    }
    bool LoadFromFile(const char*, const char*) override { return true; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return false; }

    mutable std::atomic<std::thread::id> decoder{};
};

template <class Condition>
bool WaitUntilDecodeAheadDone(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Logs a line as it decodes.
class LoggingImage : public Image {
public:
    DecodedImageFile DecodeFile(const char* colorPath, const char* alphaPath) const override
    {
        LOG_WARNING("decoding %s", colorPath);
        return Image::DecodeFile(colorPath, alphaPath);
    }
    bool LoadFromFile(const char*, const char*) override { return true; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(const std::uint32_t*, int, int) override { return false; }
};

std::string Key(const char* colorPath, const char* alphaPath) { return ImageDecodeAhead::KeyFor(colorPath, alphaPath); }

} // namespace

TEST(ImageDecodeAhead, AJobNotYetStartedIsDecodedByTheTakerAndEachJobIsTakenOnce)
{
    ImageDecodeAhead ahead(1);
    const auto held = std::make_shared<HeldDecodeImage>();
    const auto waiting = std::make_shared<ThreadNotingImage>();
    ahead.Queue(held, "a.png", "a_.png");
    ASSERT_TRUE(WaitUntilDecodeAheadDone([&] { return held->started.load(); }));
    ahead.Queue(waiting, "b.png", "b_.png");

    std::shared_ptr<Image> image;
    DecodedImageFile file;
    ASSERT_TRUE(ahead.Take(Key("b.png", "b_.png"), image, file));
    EXPECT_EQ(image, waiting);
    EXPECT_EQ(file.mColorPath, "b.png");
    EXPECT_EQ(file.mAlphaPath, "b_.png");
    EXPECT_EQ(waiting->decoder.load(), std::this_thread::get_id());

    held->released = true;
    ASSERT_TRUE(ahead.Take(Key("a.png", "a_.png"), image, file));
    EXPECT_EQ(image, held);
    EXPECT_TRUE(held->finished);
    EXPECT_EQ(file.mColorPath, "a.png");
    EXPECT_FALSE(ahead.Take(Key("a.png", "a_.png"), image, file));
    EXPECT_FALSE(ahead.Take(Key("b.png", "b_.png"), image, file));
}

// The background loader waits for its pictures in order; while a worker
// decodes the one it needs, it decodes the next waiting ones itself. Other
// takers (the main thread asking for a picture) only wait, so that their wait
// ends as soon as their own picture is done.
TEST(ImageDecodeAhead, AHelpingTakerDecodesWaitingJobsWhileItsOwnIsBeingDecodedAndOthersOnlyWait)
{
    for (const bool help : {false, true}) {
        SCOPED_TRACE(help ? "helping taker" : "waiting taker");
        ImageDecodeAhead ahead(1);
        const auto held = std::make_shared<HeldDecodeImage>();
        const auto next = std::make_shared<ThreadNotingImage>();
        const auto last = std::make_shared<ThreadNotingImage>();
        ahead.Queue(held, "a.png", "");
        ASSERT_TRUE(WaitUntilDecodeAheadDone([&] { return held->started.load(); }));
        ahead.Queue(next, "b.png", "");
        ahead.Queue(last, "c.png", "");
        // The worker stays on "a" until "c" has been decoded or some time has passed.
        std::thread releaser([&] {
            if (!help)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            else
                WaitUntilDecodeAheadDone([&] { return last->decoder.load() != std::thread::id(); });
            held->released = true;
        });
        std::shared_ptr<Image> image;
        DecodedImageFile file;
        const bool taken = ahead.Take(Key("a.png", ""), image, file, help);
        releaser.join();
        ASSERT_TRUE(taken);
        EXPECT_EQ(image, held);
        EXPECT_TRUE(held->finished);
        const std::thread::id taker = std::this_thread::get_id();
        EXPECT_EQ(next->decoder.load() == taker, help);
        EXPECT_EQ(last->decoder.load() == taker, help);
        // Decoded once: taking it later hands over that result.
        ASSERT_TRUE(ahead.Take(Key("c.png", ""), image, file));
        EXPECT_EQ(image, last);
        EXPECT_EQ(file.mColorPath, "c.png");
    }
}

TEST(ImageDecodeAhead, AKeyQueuedAgainKeepsItsFirstJob)
{
    ImageDecodeAhead ahead(2);
    const auto first = std::make_shared<ThreadNotingImage>();
    const auto second = std::make_shared<ThreadNotingImage>();
    ahead.Queue(first, "first.png", "");
    ahead.Queue(second, "first.png", "");
    std::shared_ptr<Image> image;
    DecodedImageFile file;
    ASSERT_TRUE(ahead.Take(Key("first.png", ""), image, file));
    EXPECT_EQ(image, first);
    EXPECT_EQ(file.mColorPath, "first.png");
    EXPECT_EQ(second->decoder.load(), std::thread::id());
}

TEST(ImageDecodeAhead, ClearWaitsForTheRunningDecodeAndDropsEveryJob)
{
    ImageDecodeAhead ahead(1);
    const auto held = std::make_shared<HeldDecodeImage>();
    const auto waiting = std::make_shared<ThreadNotingImage>();
    ahead.Queue(held, "a.png", "");
    ahead.Queue(waiting, "b.png", "");
    ASSERT_TRUE(WaitUntilDecodeAheadDone([&] { return held->started.load(); }));
    std::thread releaser([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held->released = true;
    });
    ahead.Clear();
    EXPECT_TRUE(held->finished);
    releaser.join();
    std::shared_ptr<Image> image;
    DecodedImageFile file;
    EXPECT_FALSE(ahead.Take(Key("a.png", ""), image, file));
    EXPECT_FALSE(ahead.Take(Key("b.png", ""), image, file));
    EXPECT_EQ(waiting->decoder.load(), std::thread::id());
}

// A decode's lines come out on the thread that takes the job, when it takes
// it; a job never taken logs nothing.
TEST(ImageDecodeAhead, ADecodesLinesAreWrittenByItsTakerAndNotAtAllWhenNotTaken)
{
    ImageDecodeAhead ahead(2);
    ahead.Queue(std::make_shared<LoggingImage>(), "a.png", "", true);
    ahead.Queue(std::make_shared<LoggingImage>(), "b.png", "", true);
    std::shared_ptr<Image> image;
    DecodedImageFile file;
    HeldLogLines taken;
    {
        const LogHold hold(taken);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(taken.empty());
        ASSERT_TRUE(ahead.Take(Key("a.png", ""), image, file));
    }
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].mText, "decoding a.png");
    EXPECT_EQ(taken[0].mLevel, LogWarning);
    HeldLogLines cleared;
    {
        const LogHold hold(cleared);
        ahead.Clear();
    }
    EXPECT_TRUE(cleared.empty());
}

// Decoded by an image of a renderer that is no longer the current one (the
// first choice failed to start and another took its place): not taken.
TEST(ImageDecodeAhead, AJobOfARendererThatIsNoLongerCurrentIsNotTaken)
{
    auto first = std::make_unique<TestSupport::InstalledRenderer<TestSupport::RecordingRenderer>>();
    ImageDecodeAhead ahead(1);
    ahead.Queue(std::make_shared<ThreadNotingImage>(), "a.png", "");
    ahead.Queue(std::make_shared<ThreadNotingImage>(), "b.png", "");
    std::shared_ptr<Image> image;
    DecodedImageFile file;
    EXPECT_TRUE(ahead.Take(Key("a.png", ""), image, file));
    first.reset();
    TestSupport::InstalledRenderer<TestSupport::RecordingRenderer> second;
    EXPECT_FALSE(ahead.Take(Key("b.png", ""), image, file));
}

class ImageDecodeAheadLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.IsMounted());
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            const std::string png = TestSupport::SolidPng(4, 4, 0xFF336699);
            mFolder.Write(std::string("images/") + name + ".png", std::vector<std::uint8_t>(png.begin(), png.end()));
        }
        const std::string manifest = R"(<ResourceManifest>
  <Resources id="Game"><Image id="A" path="images/a.png"/><Image id="B" path="images/b.png"/>
    <Image id="C" path="images/c.png"/></Resources>
  <Resources id="Menu"><Image id="D" path="images/d.png"/><Image id="E" path="images/e.png"/></Resources>
</ResourceManifest>)";
        mFolder.Write("Manifest.xml", std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
        ASSERT_TRUE(mManager->LoadManifest("Manifest.xml"));
    }

    DecodeWatchLog& Log() { return mRenderer->log; }

    const std::vector<std::string> mGroupOrder{"images/a.png", "images/b.png", "images/c.png", "images/d.png",
                                               "images/e.png"};
    TestSupport::MountedScratchFolder mFolder;
    TestSupport::InstalledRenderer<DecodeWatchRenderer> mRenderer;
    std::shared_ptr<ResourceManager> mManager = std::make_shared<ResourceManager>();
};

TEST_F(ImageDecodeAheadLoading, BackgroundPicturesDecodeWhileAFrameHoldsTheRendererLockAndInstallInOrder)
{
    const std::shared_ptr<cResInstance> game = mManager->GetResourceGroup("Game");
    const std::shared_ptr<cResInstance> menu = mManager->GetResourceGroup("Menu");
    ASSERT_TRUE(game->RequestPreload());
    ASSERT_TRUE(menu->RequestPreload());
    {
        // A frame of the main thread: the loader may decode but not install.
        RendererLock frame;
        ASSERT_EQ(mManager->StartBackgroundPreload(), 1);
        EXPECT_TRUE(WaitUntilDecodeAheadDone([this] { return Log().DecodedCount() >= 5; }));
        EXPECT_TRUE(Log().Installs().empty());
    }
    mManager->GetPreloader().WaitWhileBusy();
    EXPECT_TRUE(game->IsLoaded());
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_EQ(Log().Installs(), mGroupOrder);
    for (const auto& [path, count] : Log().Decodes())
        EXPECT_EQ(count, 1) << path;
    ASSERT_NE(mManager->FindImageRecord("E")->mImage, nullptr);
    EXPECT_EQ(mManager->FindImageRecord("E")->mImage->GetWidthInt(), 4);
}

TEST_F(ImageDecodeAheadLoading, GroupsLoadedHereTakeTheirPicturesDecodedAheadInOrderAndOnce)
{
    mManager->DecodeGroupsAhead({"Game", "Menu"});
    const std::shared_ptr<cResInstance> game = mManager->GetResourceGroup("Game");
    const std::shared_ptr<cResInstance> menu = mManager->GetResourceGroup("Menu");
    game->LoadNow();
    menu->LoadNow();
    EXPECT_EQ(Log().Installs(), mGroupOrder);
    for (const auto& [path, count] : Log().Decodes())
        EXPECT_EQ(count, 1) << path;
    EXPECT_NE(mManager->GetImage("D"), nullptr);
    EXPECT_EQ(Log().DecodedCount(), 5);
}

// Read ahead from the manifest before the manager has read it: the groups'
// pictures decode aside, and the manager, once it has read the manifest
// itself, loads the groups in their order taking every picture decoded once.
// The manifest's own lines (here a duplicate id) are logged once, by the
// manager's reading.
TEST_F(ImageDecodeAheadLoading, PicturesReadAheadFromTheManifestsAreTakenByTheLaterLoads)
{
    const std::string manifest = R"(<ResourceManifest>
  <Resources id="Game"><Image id="A" path="images/a.png"/><Image id="B" path="images/b.png"/>
    <Image id="C" path="images/c.png"/><Image id="C" path="images/d.png"/></Resources>
</ResourceManifest>)";
    mFolder.Write("Ahead.xml", std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
    const auto manager = std::make_shared<ResourceManager>();
    HeldLogLines lines;
    const LogHold hold(lines);
    manager->PrefetchGroupImages({"Ahead.xml"}, {"Game"});
    ASSERT_TRUE(WaitUntilDecodeAheadDone([this] { return Log().DecodedCount() >= 3; }));
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(manager->LoadManifest("Ahead.xml"));
    const std::size_t manifestLines = lines.size();
    EXPECT_GE(manifestLines, 1u);
    manager->GetResourceGroup("Game")->LoadNow();
    EXPECT_EQ(Log().Installs(), (std::vector<std::string>{"images/a.png", "images/b.png", "images/c.png"}));
    EXPECT_EQ(Log().DecodedCount(), 3);
    // The decodes' own lines (the missing alpha companions) come out as the
    // loads take them, in the group's order.
    ASSERT_EQ(lines.size(), manifestLines + 3);
    EXPECT_EQ(lines[manifestLines].mText, "optional image not loaded: images/a_.png");
    EXPECT_EQ(lines[manifestLines + 1].mText, "optional image not loaded: images/b_.png");
    EXPECT_EQ(lines[manifestLines + 2].mText, "optional image not loaded: images/c_.png");
    manager->StopBackgroundLoading();
}

namespace {

// Prepares its files on whatever thread asks, noting the thread, and installs
// them in slots, noting the order and whether each came prepared.
class PreparingSoundLoader : public TestSupport::FakeSoundLoader {
public:
    class Prepared : public PreparedSound {
    public:
        std::string mPath;
    };

    std::shared_ptr<PreparedSound> PrepareSound(const std::string& fileName) override
    {
        LOG_WARNING("reading sound %s", fileName.c_str());
        {
            std::lock_guard<std::mutex> hold(mMutex);
            preparedOn.push_back(std::this_thread::get_id());
        }
        auto prepared = std::make_shared<Prepared>();
        prepared->mPath = fileName;
        return prepared;
    }
    bool LoadPreparedSound(int id, const std::string& fileName, PreparedSound& prepared) override
    {
        auto* mine = dynamic_cast<Prepared*>(&prepared);
        if (mine && mine->mPath == fileName)
            ++installedPrepared;
        return LoadSound(id, fileName);
    }

    std::mutex mMutex;
    std::vector<std::thread::id> preparedOn;
    int installedPrepared = 0;
};

} // namespace

// The groups' sound effects are read and decoded ahead on the workers; the
// loads still install them one by one in the group's order, each read once,
// and each read's lines come out when it is installed.
TEST_F(ImageDecodeAheadLoading, SoundsAreReadAheadAndInstalledInTheirOrder)
{
    const std::string manifest = R"(<ResourceManifest>
  <Resources id="Sounds"><Sound id="S1" path="sounds/one.ogg"/><Image id="SA" path="images/a.png"/>
    <Sound id="S2" path="sounds/two.ogg"/></Resources>
</ResourceManifest>)";
    mFolder.Write("Sounds.xml", std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
    mFolder.Write("sounds/one.ogg", std::vector<std::uint8_t>{1});
    mFolder.Write("sounds/two.ogg", std::vector<std::uint8_t>{2});
    const auto sounds = std::make_shared<PreparingSoundLoader>();
    const auto manager = std::make_shared<ResourceManager>();
    manager->SetSoundLoader(sounds);
    ASSERT_TRUE(manager->LoadManifest("Sounds.xml"));
    HeldLogLines lines;
    const LogHold hold(lines);
    manager->DecodeGroupsAhead({"Sounds"});
    ASSERT_TRUE(WaitUntilDecodeAheadDone([&] {
        std::lock_guard<std::mutex> held(sounds->mMutex);
        return sounds->preparedOn.size() >= 2;
    }));
    EXPECT_TRUE(lines.empty());
    manager->GetResourceGroup("Sounds")->LoadNow();
    EXPECT_EQ(sounds->loads, (std::vector<std::string>{"sounds/one.ogg", "sounds/two.ogg"}));
    EXPECT_EQ(sounds->installedPrepared, 2);
    ASSERT_EQ(sounds->preparedOn.size(), 2u);
    for (const std::thread::id& thread : sounds->preparedOn)
        EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_GE(manager->GetSoundId("S2"), 0);
    std::vector<std::string> soundLines;
    for (const HeldLogLine& line : lines)
        if (line.mText.rfind("reading sound", 0) == 0)
            soundLines.push_back(line.mText);
    EXPECT_EQ(soundLines, (std::vector<std::string>{"reading sound sounds/one.ogg", "reading sound sounds/two.ogg"}));
}
