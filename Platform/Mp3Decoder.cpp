// MPEG audio decoding through mpg123, reading through a StreamFile by
// replacing mpg123's reader. Output is forced to signed 16-bit at the
// stream's own rate and channel count.
#include "Platform/AudioDecoder.h"

#include <mpg123.h>

#include <mutex>
#include <sys/types.h>

namespace Platform {

namespace {

// mpg123's reader callback: the handle given to mpg123_open_handle is the StreamFile, and its byte
// count is returned unchanged.
ssize_t ReadCallback(void* source, void* destination, size_t bytes)
{
    return static_cast<ssize_t>(static_cast<StreamFile*>(source)->Read(destination, bytes));
}

// mpg123 expects the new absolute position, or -1 when the seek fails.
off_t SeekCallback(void* source, off_t offset, int origin)
{
    auto* file = static_cast<StreamFile*>(source);
    if (!file->Seek(offset, origin))
        return -1;
    return static_cast<off_t>(file->Tell());
}

bool StartLibrary()
{
    static std::once_flag once;
    static int result = MPG123_ERR;
    // mpg123_init runs once per process; call_once makes concurrent first calls wait, and later
    // calls reuse its result.
    std::call_once(once, [] { result = mpg123_init(); });
    return result == MPG123_OK;
}

class Mp3Decoder : public AudioDecoder {
public:
    explicit Mp3Decoder(std::shared_ptr<StreamFile> file) : mFile(std::move(file)) {}
    ~Mp3Decoder() override
    {
        // No handle exists when mpg123_new failed; otherwise the stream is closed before the
        // handle is deleted.
        if (mHandle == nullptr)
            return;
        mpg123_close(mHandle);
        mpg123_delete(mHandle);
    }

    bool Open(std::string& error)
    {
        if (!StartLibrary()) {
            error = "mpg123 did not start";
            return false;
        }
        int result = MPG123_OK;
        mHandle = mpg123_new(nullptr, &result);
        if (mHandle == nullptr) {
            error = mpg123_plain_strerror(result);
            return false;
        }
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears every accepted format, then allows only signed 16-bit mono or stereo at each rate
        // the library offers, so decoded output always has that encoding.
        mpg123_format_none(mHandle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader must be replaced before opening so that the open reads through the callbacks;
        // mFile keeps the file alive for the handle's lifetime.
        if (mpg123_replace_reader_handle(mHandle, ReadCallback, SeekCallback, nullptr) != MPG123_OK
            || mpg123_open_handle(mHandle, mFile.get()) != MPG123_OK) {
            error = mpg123_strerror(mHandle);
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // Reading the format decodes the first frames, so a stream with no audio or with more than
        // two channels fails here.
        if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1
            || channels > 2) {
            error = "no MPEG audio frames";
            return false;
        }
        // The format stays as found; a stream that changes it later ends there.
        mpg123_format_none(mHandle);
        mpg123_format(mHandle, rate, channels, MPG123_ENC_SIGNED_16);
        mRate = static_cast<int>(rate);
        mChannels = channels;
        // Scanning the whole stream makes the length exact; a negative length means unknown and is
        // stored as -1.
        mpg123_scan(mHandle);
        const off_t length = mpg123_length(mHandle);
        mLength = length < 0 ? -1 : length;
        return true;
    }

    int GetChannels() const override { return mChannels; }
    int GetSampleRate() const override { return mRate; }
    std::int64_t GetLengthFrames() const override { return mLength; }

    long Read(std::int16_t* destination, long frames) override
    {
        // Frames become bytes: a stereo frame is 4 bytes, so 100 frames ask for 400.
        const size_t frameBytes = 2U * static_cast<size_t>(mChannels);
        auto* out = reinterpret_cast<unsigned char*>(destination);
        size_t done = 0;
        const size_t wanted = static_cast<size_t>(frames) * frameBytes;
        while (done < wanted) {
            size_t got = 0;
            const int result = mpg123_read(mHandle, out + done, wanted - done, &got);
            done += got;
            if (result == MPG123_DONE)
                break;
            // A format change is read again; with only one format allowed, the stream ends there.
            if (result == MPG123_NEW_FORMAT)
                continue;
            // An error after some data returns the whole frames already read; with no data it
            // returns -1.
            if (result != MPG123_OK)
                return done > 0 ? static_cast<long>(done / frameBytes) : -1;
            // Stops when mpg123 gives no bytes without reporting the end, rather than looping.
            if (got == 0)
                break;
        }
        return static_cast<long>(done / frameBytes);
    }

    // Positions are in sample frames from the start of the stream.
    bool SeekFrame(std::int64_t frame) override { return mpg123_seek(mHandle, static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    std::shared_ptr<StreamFile> mFile;
    mpg123_handle* mHandle = nullptr;
    int mChannels = 0;
    int mRate = 0;
    std::int64_t mLength = -1;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenMp3Decoder(std::shared_ptr<StreamFile> file, std::string& error)
{
    if (!file) {
        error = "no file";
        return nullptr;
    }
    auto decoder = std::make_unique<Mp3Decoder>(std::move(file));
    // A failed Open destroys the decoder, whose destructor closes any handle it made.
    if (!decoder->Open(error))
        return nullptr;
    return decoder;
}

} // namespace Platform
