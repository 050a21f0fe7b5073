#include "Support/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TestSupport {

namespace {

void PutLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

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
        PutLe(body, chunk.lie ? chunk.announced : static_cast<std::uint32_t>(chunk.body.size()), 4);
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    PutLe(out, static_cast<std::uint32_t>(body.size() + 4), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes SimpleWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& samples)
{
    return WaveFile({FmtChunk(1, channels, rate, bits), DataChunk(samples)});
}

Bytes AuFile(std::uint32_t encoding, std::uint32_t rate, std::uint32_t channels, const Bytes& data,
             std::uint32_t offset, std::uint32_t announcedSize)
{
    Bytes out = {'.', 's', 'n', 'd'};
    PutBe32(out, offset);
    PutBe32(out, announcedSize == 0xFFFFFFFEu ? static_cast<std::uint32_t>(data.size()) : announcedSize);
    PutBe32(out, encoding);
    PutBe32(out, rate);
    PutBe32(out, channels);
    out.resize(std::max<std::size_t>(out.size(), offset), 'x');
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes OggVorbisFile(const std::vector<std::int16_t>& samples, int channels, int rate, std::int64_t lastGranuleBonus)
{
    vorbis_info info;
    vorbis_info_init(&info);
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
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    const long frames = static_cast<long>(samples.size()) / channels;
    constexpr long kChunk = 1024;
    for (long start = 0; start <= frames; start += kChunk) {
        const long count = std::min(kChunk, frames - start);
        if (count <= 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<std::size_t>((start + i) * channels + c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    if (ogg_page_eos(&page) && lastGranuleBonus != 0) {
                        const std::int64_t granule = ogg_page_granulepos(&page) + lastGranuleBonus;
                        for (int b = 0; b < 8; ++b)
                            page.header[6 + b] = static_cast<unsigned char>(granule >> (8 * b));
                        ogg_page_checksum_set(&page);
                    }
                    AppendPage(out, page);
                }
            }
        }
        if (count <= 0)
            break;
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

double ChannelRms(const std::vector<std::int16_t>& stereo, int channel, std::size_t first, std::size_t count)
{
    const std::size_t frames = stereo.size() / 2;
    const std::size_t end = count == SIZE_MAX ? frames : std::min(frames, first + count);
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = first; i < end; ++i, ++n)
        sum += static_cast<double>(stereo[i * 2 + channel]) * stereo[i * 2 + channel];
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

long MemoryDecoder::Read(std::int16_t* destination, long frames)
{
    const std::size_t total = mSamples.size() / static_cast<std::size_t>(mChannels);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(frames), total - mFrame);
    std::memcpy(destination, mSamples.data() + mFrame * mChannels, count * mChannels * sizeof(std::int16_t));
    mFrame += count;
    return static_cast<long>(count);
}

bool MemoryDecoder::SeekFrame(std::int64_t frame)
{
    if (frame < 0 || static_cast<std::size_t>(frame) > mSamples.size() / static_cast<std::size_t>(mChannels))
        return false;
    mFrame = static_cast<std::size_t>(frame);
    return true;
}

} // namespace TestSupport
