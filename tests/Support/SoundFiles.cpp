/*
 * Builds audio test data in memory: sine tones as interleaved 16-bit samples, WAVE files from
 * chunks that may misstate their size, Sun AU files with a chosen header offset and size, and Ogg
 * Vorbis files encoded with libvorbis. Further helpers cut one page out of an Ogg stream, count
 * its pages and measure one channel's RMS level. MemoryDecoder serves held samples frame by frame
 * and can seek.
 */
#include "Support/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TestSupport {

namespace {

// Little-endian, lowest byte first: 0x1234 in 2 bytes gives 0x34, 0x12.
void PutLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Big-endian 32 bits, the byte order of AU headers.
void PutBe32(Bytes& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<std::int16_t> SineTone(int frames, int channels, int rate, double hertz, double amplitude)
{
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        // Every channel of a frame gets the same value, rounded to nearest by lrint; amplitude
        // must stay within the int16 range for the cast to keep the value.
        const double value = amplitude * std::sin(2.0 * M_PI * hertz * i / rate);
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lrint(value)));
    }
    return samples;
}

Bytes SampleBytes(const std::vector<std::int16_t>& samples)
{
    Bytes out;
    for (std::int16_t sample : samples)
        PutLe(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

WaveChunk FmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    WaveChunk chunk{"fmt ", {}};
    PutLe(chunk.body, tag, 2);
    PutLe(chunk.body, channels, 2);
    PutLe(chunk.body, rate, 4);
    // Byte rate and block align follow the PCM rule: 44100 Hz stereo 16-bit gives 176400 bytes per
    // second and 4 bytes per frame.
    PutLe(chunk.body, rate * channels * bits / 8, 4);
    PutLe(chunk.body, channels * bits / 8, 2);
    PutLe(chunk.body, bits, 2);
    return chunk;
}

WaveChunk DataChunk(Bytes samples)
{
    return {"data", std::move(samples)};
}

Bytes WaveFile(const std::vector<WaveChunk>& chunks)
{
    Bytes body;
    for (const WaveChunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        // With chunk.lie the size field holds chunk.announced instead of the real body length.
        PutLe(body, chunk.lie ? chunk.announced : static_cast<std::uint32_t>(chunk.body.size()), 4);
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the 4-byte WAVE tag and all chunks, but not the 8 bytes of the RIFF tag
    // and this size field.
    PutLe(out, static_cast<std::uint32_t>(body.size() + 4), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes SimpleWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& samples)
{
    // Format tag 1 is plain PCM.
    return WaveFile({FmtChunk(1, channels, rate, bits), DataChunk(samples)});
}

Bytes AuFile(std::uint32_t encoding, std::uint32_t rate, std::uint32_t channels, const Bytes& data,
             std::uint32_t offset, std::uint32_t announcedSize)
{
    Bytes out = {'.', 's', 'n', 'd'};
    PutBe32(out, offset);
    // 0xFFFFFFFE selects the real data length; any other value is written as given.
    PutBe32(out, announcedSize == 0xFFFFFFFEu ? static_cast<std::uint32_t>(data.size()) : announcedSize);
    PutBe32(out, encoding);
    PutBe32(out, rate);
    PutBe32(out, channels);
    // The header is 24 bytes; a larger offset pads with 'x' up to it, while an offset of 24 or
    // less adds nothing and the data follows the header directly.
    out.resize(std::max<std::size_t>(out.size(), offset), 'x');
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes OggVorbisFile(const std::vector<std::int16_t>& samples, int channels, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bitrate at quality 0.4; the stream serial number is fixed at 1234.
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    Bytes out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing puts the three header packets on their own pages, so audio starts on a fresh page
    // as Vorbis streams require.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    // Frames go in chunks of at most 1024: 2500 frames are written as 1024, 1024 and 452, then a
    // zero-length write marks the end. Samples are divided by 32768 to floats in -1..1 and split
    // per channel.
    const long frames = static_cast<long>(samples.size()) / channels;
    constexpr long kChunk = 1024;
    long start = 0;
    bool ended = false;
    while (!ended) {
        const long count = std::min(kChunk, frames - start);
        if (count <= 0) {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
            ended = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<std::size_t>((start + i) * channels + c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            start += count;
        }
        // After each write every finished block is analysed and its packets paged out; pageout
        // emits full pages only, and the end-of-stream packet lets it emit the last page.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(out, page);
            }
        }
    }
    // The encoder state is released in reverse order of setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {

// Start and length of every page: 27 header bytes, the lacing table, the body.
std::vector<std::pair<std::size_t, std::size_t>> OggPages(const Bytes& file)
{
    std::vector<std::pair<std::size_t, std::size_t>> pages;
    std::size_t at = 0;
    // The walk stops at the first spot too short for a header or not starting with OggS; byte 26
    // holds the number of lacing bytes, and each lacing byte adds to the body length.
    while (at + 27 <= file.size() && std::memcmp(file.data() + at, "OggS", 4) == 0) {
        const std::size_t segments = file[at + 26];
        std::size_t length = 27 + segments;
        // A truncated lacing table is summed only as far as the file goes, so the last page's
        // length may run past the end.
        for (std::size_t i = 0; i < segments && at + 27 + i < file.size(); ++i)
            length += file[at + 27 + i];
        pages.emplace_back(at, length);
        at += length;
    }
    return pages;
}

} // namespace

Bytes WithoutOggPage(const Bytes& file, std::size_t index)
{
    const auto pages = OggPages(file);
    // An index past the last page returns the file unchanged.
    if (index >= pages.size())
        return file;
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(pages[index].first));
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(pages[index].first + pages[index].second), file.end());
    return out;
}

std::size_t OggPageCount(const Bytes& file)
{
    return OggPages(file).size();
}

double ChannelRms(const std::vector<std::int16_t>& stereo, int channel, std::size_t first, std::size_t count)
{
    const std::size_t frames = stereo.size() / 2;
    // A count of SIZE_MAX means up to the last frame; otherwise the range is cut to the frames
    // there are. Frame i of channel c sits at i * 2 + c.
    const std::size_t end = count == SIZE_MAX ? frames : std::min(frames, first + count);
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = first; i < end; ++i, ++n)
        sum += static_cast<double>(stereo[i * 2 + channel]) * stereo[i * 2 + channel];
    // An empty range gives 0 instead of dividing by zero.
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

long MemoryDecoder::Read(std::int16_t* destination, long frames)
{
    const std::size_t total = mSamples.size() / static_cast<std::size_t>(mChannels);
    // Clamps to the frames left after mFrame, so at the end it returns 0 and copies nothing.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(frames), total - mFrame);
    if (count == 0)
        return 0;
    std::memcpy(destination, mSamples.data() + mFrame * mChannels, count * mChannels * sizeof(std::int16_t));
    mFrame += count;
    return static_cast<long>(count);
}

bool MemoryDecoder::SeekFrame(std::int64_t frame)
{
    // Seeking to exactly the frame count is allowed and leaves Read returning 0.
    if (frame < 0 || static_cast<std::size_t>(frame) > mSamples.size() / static_cast<std::size_t>(mChannels))
        return false;
    mFrame = static_cast<std::size_t>(frame);
    return true;
}

} // namespace TestSupport
