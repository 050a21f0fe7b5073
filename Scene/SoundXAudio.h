// A sound track of a timeline: one sound instance that the keys of a timeline
// start, stop, re-volume or replace at given frames. The content draws
// nothing and has no update of its own. Copies share the instance, so
// destroying any copy releases (and stops) the sound for all of them.
// Without a sound device or a free play slot the track stays silent and only
// its playing flag changes.
#pragma once

#include "Scene/ClipContent.h"

#include <memory>
#include <string>

namespace Vela {

class SoundInstance;

class TSoundXAudio : public TUpdatable, public TRenderable, public TTimeUpdatable, public TClipContent {
public:
    explicit TSoundXAudio(const std::string& path);
    ~TSoundXAudio() override;
    TSoundXAudio(const TSoundXAudio&) = default;
    TSoundXAudio& operator=(const TSoundXAudio&) = delete;

    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<TSoundXAudio>(*this); }

    void SetVolume(float volume);
    // Plays once from the current position; the sound manager frees the slot at its end.
    void Play();
    void Stop();
    // Replaces the sound unless the path is the one already held.
    void SetFile(const std::string& path);
    const std::string& GetPath() const { return mPath; }
    bool IsPlaying() const { return mPlaying; }
    const std::shared_ptr<SoundInstance>& GetInstance() const { return mInstance; }

private:
    void Obtain(const std::string& path);

    std::shared_ptr<SoundInstance> mInstance;
    std::string mPath;
    bool mPlaying = false;
};

} // namespace Vela
