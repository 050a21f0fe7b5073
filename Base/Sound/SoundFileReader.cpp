/*
 * Decodes sound-effect files completely into PCM kept in memory. ReadSoundFile tries the Ogg, WAVE
 * and Sun readers in turn by extension; the WAVE and Sun readers load the whole file through
 * ReadWholeFile and hand the bytes to a parser, while the Ogg reader pulls frames from a Vorbis
 * decoder. Each path checks the format with CheckFormat and bounds the size by kMaxSoundBytes
 * before writing, and a DecodedSound is written only once its read has succeeded.
 */
#include "Base/Sound/SoundFileReader.h"

#include "Base/Files/ByteOrder.h"
#include "Base/Sound/TAudiereFile.h"
#include "Base/Text/StringUtils.h"
#include "Platform/AudioDecoder.h"
#include "Platform/SoundMixer.h"

#include <cstring>
#include <memory>

namespace Vela {

namespace {

// A Sun data size of all ones means the size is unknown; the samples then run to the end of the
// file.
constexpr std::uint32_t kSunUnknownSize = 0xFFFFFFFFu;
// Six 32-bit big-endian fields, the last read at offset 20.
constexpr std::size_t kSunHeaderSize = 24;
// Frames per decoder read; the chunk buffer holds this many frames of every channel.
constexpr long kOggChunkFrames = 4096;

// Byte 0 is the most significant: 00 00 00 18 reads as 24.
std::uint32_t ReadBe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8
           | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}

// The sample formats the mixer plays, at rates a buffer accepts.
bool CheckFormat(const Platform::WaveFormat& format, std::string& error)
{
    // The rate bound is the buffer's highest frequency, whatever the sample layout.
    if (format.IsPlayable() && format.samplesPerSec <= Platform::kFrequencyMax)
        return true;
    error = StrFormat("unsupported format: %u channels, %u Hz, %u bits", format.channels, format.samplesPerSec,
                      format.bitsPerSample);
    return false;
}

// The whole file in memory, bounded by kMaxSoundBytes.
SoundReadResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    TAudiereFile file(path);
    if (!file.IsOpen())
        return SoundReadResult::kNoFile;
    // The file is read in 16 KiB pieces, and each piece is checked against the bound before it is
    // appended, so bytes never exceed kMaxSoundBytes.
    std::uint8_t chunk[16384];
    bytes.clear();
    for (;;) {
        const std::size_t got = file.Read(chunk, sizeof chunk);
        // kDecoded here only means the whole file was read.
        if (got == 0)
            return SoundReadResult::kDecoded;
        if (bytes.size() + got > kMaxSoundBytes) {
            error = "file too large for a sound effect";
            return SoundReadResult::kBadFile;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

using Parser = bool (*)(const std::uint8_t*, std::size_t, DecodedSound&, std::string&);

SoundReadResult ReadAndParse(const std::string& path, Parser parse, DecodedSound& sound, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    const SoundReadResult read = ReadWholeFile(path, bytes, error);
    if (read != SoundReadResult::kDecoded)
        return read;
    // A parser failure always maps to kBadFile; only a missing file yields kNoFile.
    return parse(bytes.data(), bytes.size(), sound, error) ? SoundReadResult::kDecoded : SoundReadResult::kBadFile;
}

} // namespace

std::int16_t DecodeMuLaw(std::uint8_t byte)
{
    // Bytes of 128 and above give positive samples; forcing the top bit in c lets both halves
    // share one segment table.
    const int sign = byte >= 128 ? 1 : -1;
    const int c = byte | 0x80;
    int magnitude = 0;
    // Each segment below doubles the step of the one above: 2, 4, 8 up to 256.
    if (c >= 240)
        magnitude = (255 - c) * 2;
    else if (c >= 224)
        magnitude = (247 - c) * 4;
    else if (c >= 208)
        magnitude = (235 - c) * 8;
    else if (c >= 192)
        magnitude = (221 - c) * 16;
    else if (c >= 176)
        magnitude = (206 - c) * 32;
    else if (c >= 160)
        magnitude = 12192 - 64 * c;
    else if (c >= 144)
        magnitude = 22368 - 128 * c;
    else
        magnitude = 40672 - 256 * c; // 128 included: the loudest code of its segment
    // Traced: byte 255 gives 0, byte 128 gives (40672 - 32768) x 4 = 31616, byte 0 gives -31616.
    return static_cast<std::int16_t>(magnitude * sign * 4);
}

bool ParseWaveSound(const std::uint8_t* data, std::size_t size, DecodedSound& sound, std::string& error)
{
    // Twelve bytes hold "RIFF", the size field and "WAVE"; the size field is not used, the loop is
    // bounded by the real size.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    Platform::WaveFormat format; // 1 channel, 22050 Hz, 16 bits until a "fmt " chunk
    // Key 0 leaves every sample byte unchanged.
    std::uint8_t key = 0;
    std::size_t position = 12;
    while (position < size) {
        // Each chunk needs its 4-byte id and 4-byte size before anything is read.
        if (size - position < 8) {
            error = "truncated chunk header";
            return false;
        }
        const std::uint8_t* id = data + position;
        const std::uint32_t chunkSize = static_cast<std::uint32_t>(ReadLittleEndian(data + position + 4, 4));
        const std::size_t body = position + 8;
        const std::size_t available = size - body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // Sixteen bytes reach the bits-per-sample field at offset 14; a later "fmt " chunk
            // overrides an earlier one.
            if (available < 16) {
                error = "truncated \"fmt \" chunk";
                return false;
            }
            const std::uint16_t tag = static_cast<std::uint16_t>(ReadLittleEndian(data + body, 2));
            if (tag != 1) {
                error = StrFormat("format tag %u is not PCM", tag);
                return false;
            }
            format.channels = static_cast<std::uint16_t>(ReadLittleEndian(data + body + 2, 2));
            format.samplesPerSec = static_cast<std::uint32_t>(ReadLittleEndian(data + body + 4, 4));
            format.bitsPerSample = static_cast<std::uint16_t>(ReadLittleEndian(data + body + 14, 2));
        } else if (std::memcmp(id, "xor ", 4) == 0) {
            if (available < 1) {
                error = "truncated \"xor \" chunk";
                return false;
            }
            // Only the first body byte is used, and a later "xor " chunk replaces the key.
            key = data[body];
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The format is checked when "data" is met, so a "fmt " chunk after it never counts.
            if (!CheckFormat(format, error))
                return false;
            // The size must fit in the bytes present before anything is copied.
            if (chunkSize > available) {
                error = StrFormat("\"data\" chunk announces %u bytes, %zu present", chunkSize, available);
                return false;
            }
            if (chunkSize > kMaxSoundBytes) {
                error = "sound too long";
                return false;
            }
            sound.format = format;
            sound.samples.assign(data + body, data + body + chunkSize);
            for (std::uint8_t& byte : sound.samples)
                byte ^= key;
            return true;
        }
        // "dep " names a host file; it is skipped like any other chunk.
        if (chunkSize > available)
            break;
        // A chunk at 12 of size 16 puts the next at 36; one of size 5 at 36 puts the next at 49. A
        // chunk running past the end stops the loop with "no data chunk".
        position = body + chunkSize;
    }
    error = "no \"data\" chunk";
    return false;
}

bool ParseAuSound(const std::uint8_t* data, std::size_t size, DecodedSound& sound, std::string& error)
{
    if (size < kSunHeaderSize || std::memcmp(data, ".snd", 4) != 0) {
        error = "not a Sun audio file";
        return false;
    }
    const std::uint32_t offset = ReadBe32(data + 4);
    std::uint32_t dataSize = ReadBe32(data + 8);
    const std::uint32_t encoding = ReadBe32(data + 12);
    const std::uint32_t rate = ReadBe32(data + 16);
    const std::uint32_t channels = ReadBe32(data + 20);
    // An offset at most the size keeps the available count below from wrapping.
    if (offset < kSunHeaderSize || offset > size) {
        error = StrFormat("data offset %u outside the file", offset);
        return false;
    }
    if (encoding != 1 && encoding != 2) {
        error = StrFormat("encoding %u is neither 8-bit mu-law nor 8-bit linear", encoding);
        return false;
    }
    Platform::WaveFormat format;
    // Narrowing a large count to 16 bits could wrap to a small one (65537 to 1), so counts above 2
    // become 0 first.
    format.channels = static_cast<std::uint16_t>(channels > 2 ? 0 : channels);
    format.samplesPerSec = rate;
    // Mu-law is expanded to 16-bit samples, linear stays 8-bit.
    format.bitsPerSample = encoding == 1 ? 16 : 8;
    if (!CheckFormat(format, error))
        return false;
    const std::size_t available = size - offset;
    if (dataSize == kSunUnknownSize)
        dataSize = static_cast<std::uint32_t>(available);
    if (dataSize > available) {
        error = StrFormat("header announces %u bytes of samples, %zu present", dataSize, available);
        return false;
    }
    // Mu-law doubles the size: 40 MiB of codes become 80 MiB, above the 64 MiB limit.
    if (static_cast<std::size_t>(dataSize) * format.bitsPerSample / 8 > kMaxSoundBytes) {
        error = "sound too long";
        return false;
    }
    const std::uint8_t* in = data + offset;
    sound.format = format;
    if (encoding == 2) {
        // Sun linear samples are signed; buffers of 8 bits hold them unsigned.
        sound.samples.resize(dataSize);
        for (std::uint32_t i = 0; i < dataSize; ++i)
            sound.samples[i] = static_cast<std::uint8_t>(in[i] ^ 0x80);
        return true;
    }
    // Each code becomes two bytes, low byte first.
    sound.samples.resize(static_cast<std::size_t>(dataSize) * 2);
    for (std::uint32_t i = 0; i < dataSize; ++i) {
        const auto sample = static_cast<std::uint16_t>(DecodeMuLaw(in[i]));
        sound.samples[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
        sound.samples[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    return true;
}

SoundReadResult ReadOggSound(const std::string& path, DecodedSound& sound, std::string& error)
{
    // Shared, because the decoder reads from the file after this call.
    auto file = std::make_shared<TAudiereFile>(path);
    if (!file->IsOpen())
        return SoundReadResult::kNoFile;
    std::unique_ptr<Platform::AudioDecoder> decoder = Platform::OpenVorbisDecoder(file, error);
    if (!decoder)
        return SoundReadResult::kBadFile;
    Platform::WaveFormat format;
    format.channels = static_cast<std::uint16_t>(decoder->GetChannels());
    format.samplesPerSec = static_cast<std::uint32_t>(decoder->GetSampleRate());
    format.bitsPerSample = 16;
    if (!CheckFormat(format, error))
        return SoundReadResult::kBadFile;
    const std::int64_t total = decoder->GetLengthFrames();
    // Dividing the limit avoids overflow in the product: 16-bit stereo at 4 bytes a frame allows
    // up to 16777216 frames.
    if (total <= 0 || static_cast<std::uint64_t>(total) > kMaxSoundBytes / format.BlockAlign()) {
        error = StrFormat("announced length of %lld frames refused", static_cast<long long>(total));
        return SoundReadResult::kBadFile;
    }
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(total) * format.BlockAlign());
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(kOggChunkFrames) * format.channels);
    std::size_t filled = 0;
    while (filled < samples.size()) {
        const long want = static_cast<long>(
            std::min<std::size_t>(kOggChunkFrames, (samples.size() - filled) / format.BlockAlign()));
        // Zero or less ends the loop; a short stream is refused below.
        const long got = decoder->Read(chunk.data(), want);
        if (got <= 0)
            break;
        const std::size_t bytes = static_cast<std::size_t>(got) * format.BlockAlign();
        std::memcpy(samples.data() + filled, chunk.data(), bytes);
        filled += bytes;
    }
    if (filled < samples.size()) {
        error = StrFormat("stream ended after %zu of %zu bytes", filled, samples.size());
        return SoundReadResult::kBadFile;
    }
    sound.format = format;
    sound.samples = std::move(samples);
    return SoundReadResult::kDecoded;
}

SoundReadResult ReadWaveSound(const std::string& path, DecodedSound& sound, std::string& error)
{
    return ReadAndParse(path, ParseWaveSound, sound, error);
}

SoundReadResult ReadAuSound(const std::string& path, DecodedSound& sound, std::string& error)
{
    return ReadAndParse(path, ParseAuSound, sound, error);
}

bool ReadSoundFile(const std::string& name, DecodedSound& sound, std::string& error)
{
    using Reader = SoundReadResult (*)(const std::string&, DecodedSound&, std::string&);
    static const struct {
        const char* extension;
        Reader read;
    } kReaders[] = {{".ogg", ReadOggSound}, {".wav", ReadWaveSound}, {".au", ReadAuSound}};
    error.clear();
    for (const auto& reader : kReaders) {
        const std::string path = name + reader.extension;
        std::string reason;
        // Each reader gets its own reason, so a missing file leaves no text.
        const SoundReadResult result = reader.read(path, sound, reason);
        if (result == SoundReadResult::kDecoded)
            return true;
        // Example: name "boom" with no .ogg, a bad .wav and no .au leaves "boom.wav: " followed by
        // the WAVE reason.
        if (result == SoundReadResult::kBadFile)
            error += (error.empty() ? "" : "; ") + path + ": " + reason;
    }
    // Reached only when every file is missing.
    if (error.empty())
        error = "no file " + name + ".ogg, .wav or .au";
    return false;
}

} // namespace Vela
