// Ogg Vorbis decoding through vorbisfile's callback interface. The callbacks
// answer in vorbisfile's own conventions (seek: 0 on success, -1 on failure),
// which differ from the file layer's.
#include "Platform/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace Platform {

namespace {

// vorbisfile asks for count items of size bytes; the byte total read is turned back into whole
// items, so a partial last item is not counted.
size_t ReadCallback(void* destination, size_t size, size_t count, void* source)
{
    // Returning early here also avoids dividing by a zero size.
    if (size == 0 || count == 0)
        return 0;
    auto* file = static_cast<StreamFile*>(source);
    return file->Read(destination, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    // StreamFile's true or false becomes vorbisfile's 0 or -1; the origin is passed through
    // unchanged.
    return static_cast<StreamFile*>(source)->Seek(offset, origin) ? 0 : -1;
}

long TellCallback(void* source)
{
    // The file layer's -1 for an unknown position passes straight through.
    return static_cast<long>(static_cast<StreamFile*>(source)->Tell());
}

const char* VorbisErrorName(int code)
{
    // Codes not listed here fall to a generic text.
    switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EFAULT: return "decoder fault";
    default: return "undecodable stream";
    }
}

class VorbisDecoder : public AudioDecoder {
public:
    explicit VorbisDecoder(std::shared_ptr<StreamFile> file) : mFile(std::move(file)) {}
    ~VorbisDecoder() override
    {
        if (mOpen)
            ov_clear(&mVorbis);
    }

    bool Open(std::string& error)
    {
        // The file object outlives the stream (it is held here), so close is not needed.
        const ov_callbacks callbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
        // No initial bytes are passed in, so vorbisfile reads the headers itself through the
        // callbacks. On failure mOpen stays false, and the destructor then calls no ov_clear.
        const int result = ov_open_callbacks(mFile.get(), &mVorbis, nullptr, 0, callbacks);
        if (result != 0) {
            error = VorbisErrorName(result);
            return false;
        }
        // Set before the format checks, so the destructor still clears a stream refused below.
        mOpen = true;
        const vorbis_info* info = ov_info(&mVorbis, -1);
        // -1 asks for the current link; only mono or stereo with a positive rate is accepted.
        if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
            error = "Vorbis stream with unsupported channels or rate";
            return false;
        }
        mChannels = info->channels;
        mRate = static_cast<int>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&mVorbis, -1);
        // ov_pcm_total is negative when the length cannot be known, for example on an unseekable
        // stream; that becomes -1.
        mLength = total < 0 ? -1 : total;
        return true;
    }

    int GetChannels() const override { return mChannels; }
    int GetSampleRate() const override { return mRate; }
    std::int64_t GetLengthFrames() const override { return mLength; }

    long Read(std::int16_t* destination, long frames) override
    {
        // Counts here are in frames and ov_read's in bytes: 16-bit stereo has 4-byte frames, so
        // 1024 frames ask for 4096 bytes.
        const long frameBytes = 2L * mChannels;
        char* out = reinterpret_cast<char*>(destination);
        long done = 0;
        int holes = 0;
        while (done < frames * frameBytes) {
            int link = 0;
            // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, and link
            // receives the link the bytes came from.
            const long got = ov_read(&mVorbis, out + done, static_cast<int>(frames * frameBytes - done), 0, 2, 1, &link);
            // 0 marks the end of the stream, so the frames read so far are returned.
            if (got == 0)
                break;
            // Holes are skipped up to 63 times in one call; the 64th falls through to the error
            // case below.
            if (got == OV_HOLE && ++holes < kMaxHoles)
                continue;
            // An error after some data returns those frames, and an error before any data returns
            // -1.
            if (got < 0)
                return done > 0 ? done / frameBytes : -1;
            const vorbis_info* info = ov_info(&mVorbis, link);
            // A chained stream whose later link changes the layout cannot continue as one sound.
            if (info == nullptr || info->channels != mChannels)
                return done > 0 ? done / frameBytes : -1;
            done += got;
        }
        return done / frameBytes;
    }

    // The target is a frame index (one sample per channel), and ov_pcm_seek returns 0 on success.
    bool SeekFrame(std::int64_t frame) override { return ov_pcm_seek(&mVorbis, frame) == 0; }

private:
    static constexpr int kMaxHoles = 64;

    std::shared_ptr<StreamFile> mFile;
    OggVorbis_File mVorbis{};
    bool mOpen = false;
    int mChannels = 0;
    int mRate = 0;
    std::int64_t mLength = -1;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenVorbisDecoder(std::shared_ptr<StreamFile> file, std::string& error)
{
    if (!file) {
        error = "no file";
        return nullptr;
    }
    auto decoder = std::make_unique<VorbisDecoder>(std::move(file));
    if (!decoder->Open(error))
        return nullptr;
    return decoder;
}

std::unique_ptr<AudioDecoder> OpenAudioDecoder(std::shared_ptr<StreamFile> file, std::string& error)
{
    if (!file) {
        error = "no file";
        return nullptr;
    }
    // The first four bytes choose the decoder: "OggS" means Ogg. Anything else, including a file
    // shorter than four bytes, goes to the MP3 decoder.
    char magic[4] = {};
    const bool isOgg = file->Read(magic, sizeof magic) == sizeof magic && std::memcmp(magic, "OggS", 4) == 0;
    // Both decoders read from the start, so the sniffed bytes are given back by rewinding.
    if (!file->Seek(0, StreamFile::kBegin)) {
        error = "file cannot be rewound";
        return nullptr;
    }
    return isOgg ? OpenVorbisDecoder(std::move(file), error) : OpenMp3Decoder(std::move(file), error);
}

} // namespace Platform
