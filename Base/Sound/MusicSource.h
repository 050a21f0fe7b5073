// One loaded music track as the music interface drives it. Pause and Stop
// both halt the track where it is; Rewind moves it to the start.
#pragma once

namespace Vela {

class MusicSource {
public:
    virtual ~MusicSource() = default;

    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;
    virtual bool Rewind() = 0;
    virtual bool IsPlaying() = 0;
    // Linear; the stream limits it to 0..1.
    virtual bool SetVolume(float volume) = 0;
    virtual bool SetLooping(bool looping) = 0;
    // Sample frames from the start; 0 rewinds.
    virtual bool SetPosition(int frame) = 0;
    // Sample frames of the whole track.
    virtual int GetLength() = 0;
};

} // namespace Vela
