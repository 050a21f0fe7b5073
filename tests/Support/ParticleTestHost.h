// A particle host for tests: images by path from a table, sound ids handed
// out per path as the resource manager would, and sounds that log what
// happens to them. Installed for the life of the object.
#pragma once

#include "Scene/Particles/TKpeParticleSystemInfo.h"
#include "Scene/Particles/kpeParticleDescription.h"
#include "Scene/Particles/kpeParticleHost.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class ParticleTestHost : public KPE::kpeParticleHost, public std::enable_shared_from_this<ParticleTestHost> {
public:
    class Sound : public KPE::kpeSound {
    public:
        Sound(int id, std::vector<std::string>& log) : mId(id), mLog(log) {}
        void Play(bool looping) override { Note(looping ? "play looping" : "play"); }
        void Pause() override { Note("pause"); }
        bool IsReleased() const override { return released; }
        void Release() override
        {
            released = true;
            Note("release");
        }
        bool released = false;

    private:
        void Note(const std::string& what) { mLog.push_back(what + " " + std::to_string(mId)); }
        int mId;
        std::vector<std::string>& mLog;
    };

    std::shared_ptr<Vela::Image> GetImage(const std::string& path) override
    {
        imageRequests.push_back(path);
        const auto found = images.find(path);
        return found == images.end() ? nullptr : found->second;
    }
    int GetSoundId(const std::string& path) override
    {
        const auto found = soundIds.find(path);
        if (found != soundIds.end())
            return found->second;
        const int id = static_cast<int>(soundIds.size());
        soundIds[path] = id;
        return id;
    }
    std::shared_ptr<KPE::kpeSound> CreateSound(int soundId) override
    {
        if (!giveSounds)
            return nullptr;
        auto sound = std::make_shared<Sound>(soundId, soundLog);
        sounds.push_back(sound);
        return sound;
    }

    std::map<std::string, std::shared_ptr<Vela::Image>> images;
    std::vector<std::string> imageRequests;
    std::map<std::string, int> soundIds;
    std::vector<std::shared_ptr<Sound>> sounds;
    std::vector<std::string> soundLog;
    bool giveSounds = true;
};

// Installs a host for the life of the object.
class InstalledParticleHost {
public:
    InstalledParticleHost() : mHost(std::make_shared<ParticleTestHost>()) { KPE::kpeParticleHost::Install(mHost); }
    ~InstalledParticleHost() { KPE::kpeParticleHost::Install(nullptr); }
    InstalledParticleHost(const InstalledParticleHost&) = delete;
    InstalledParticleHost& operator=(const InstalledParticleHost&) = delete;

    ParticleTestHost* operator->() const { return mHost.get(); }

private:
    std::shared_ptr<ParticleTestHost> mHost;
};

// Parameters from description lines ("nEmission = 10\n..."); a bad line fails the test.
inline KPE::TKpeParticleSystemInfo ParticleInfo(const std::string& description)
{
    KPE::TKpeParticleSystemInfo info;
    std::string reason;
    EXPECT_TRUE(KPE::kpeParticleDescription::Parse(description, info, reason)) << reason;
    return info;
}

} // namespace TestSupport
