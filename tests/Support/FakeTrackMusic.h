// A music interface over fake tracks, for tests of the track, fade and set
// logic without decoding: each "file" is a length in frames at 1000 frames a
// second, and every source records what the interface sent it.
#pragma once

#include "Scene/Music/MusicInterface.h"
#include "Scene/Resources/ResourceManagerException.h"

#include <map>
#include <memory>
#include <string>

namespace TestSupport {

class FakeTrackSource : public Vela::MusicSource {
public:
    explicit FakeTrackSource(int length) : mLength(length) {}

    bool Play() override { return mPlaying = true; }
    bool Pause() override { return !(mPlaying = false); }
    bool Stop() override { return !(mPlaying = false); }
    bool Rewind() override
    {
        mPosition = 0;
        ++mRewinds;
        return true;
    }
    bool IsPlaying() override { return mPlaying; }
    bool SetVolume(float volume) override
    {
        mVolume = volume;
        return true;
    }
    bool SetLooping(bool looping) override
    {
        mLooping = looping;
        return true;
    }
    bool SetPosition(int frame) override
    {
        mPosition = frame;
        return true;
    }
    int GetLength() override { return mLength; }

    int mLength;
    bool mPlaying = false;
    bool mLooping = false;
    float mVolume = -1.0f;
    int mPosition = 0;
    int mRewinds = 0;
};

class FakeTrackMusic : public Vela::MusicInterface {
public:
    static constexpr int kRate = 1000;

    FakeTrackMusic()
    {
        // Resource ids are file names with "MUSIC_" in front.
        SetMusicFileLookup([](const std::string& id) {
            if (id.rfind("MUSIC_", 0) != 0)
                throw Vela::ResourceManagerException("Music resource not found: " + id);
            return id.substr(6);
        });
    }

    bool LoadMusic(int id, const std::string& fileName) override
    {
        const auto file = mFiles.find(fileName);
        if (file == mFiles.end())
            return false;
        auto source = std::make_shared<FakeTrackSource>(file->second);
        if (InsertTrack(id, source, kRate))
            mSources[id] = source;
        return true;
    }

    FakeTrackSource& Source(int id) { return *mSources.at(id); }
    float Volume(int id) const { return FindTrack(id) ? FindTrack(id)->mVolume : -1.0f; }
    // Updates of `step` seconds until `seconds` have passed.
    void Run(float seconds, float step = 0.05f)
    {
        for (int i = 0, n = static_cast<int>(seconds / step + 0.5f); i < n; ++i)
            Update(step);
    }

    std::map<std::string, int> mFiles;
    std::map<int, std::shared_ptr<FakeTrackSource>> mSources;
};

} // namespace TestSupport
