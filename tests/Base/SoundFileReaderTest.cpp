// The sound-effect readers on files written by the tests: WAVE with its own
// chunks, Sun audio, Ogg Vorbis from vorbisenc, and damaged or lying files.
#include "Base/Sound/SoundFileReader.h"
#include "Base/Sound/TAudiereFile.h"
#include "Support/MountedScratchFolder.h"
#include "Support/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using TestSupport::Bytes;
using TestSupport::DataChunk;
using TestSupport::FmtChunk;
using TestSupport::SampleBytes;
using TestSupport::WaveChunk;
using TestSupport::WaveFile;

// Rebuilds 16-bit samples from the byte vector, low byte first. For example, bytes 0x80 and 0x7B
// give 0x7B80 = 31616. A trailing odd byte is dropped.
std::vector<std::int16_t> Samples16(const Vela::DecodedSound& sound)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < sound.samples.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(sound.samples[i] | sound.samples[i + 1] << 8));
    return out;
}

// Shorthand for ParseWaveSound over a whole test-built file.
bool ParseWave(const Bytes& file, Vela::DecodedSound& sound, std::string& error)
{
    return Vela::ParseWaveSound(file.data(), file.size(), sound, error);
}

// ---- WAVE ----

TEST(SoundWaveReaderTest, DataBeforeFormatUsesTheDefaults)
{
    Vela::DecodedSound sound;
    std::string error;
    // The data chunk comes before fmt, so the data is read under the defaults of one channel,
    // 22050 Hz and 16 bits. The later fmt of 2 channels at 44100 Hz is not applied.
    ASSERT_TRUE(ParseWave(WaveFile({DataChunk({1, 2, 3, 4}), FmtChunk(1, 2, 44100, 8)}), sound, error)) << error;
    EXPECT_EQ(sound.format.channels, 1);
    EXPECT_EQ(sound.format.samplesPerSec, 22050u);
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    EXPECT_EQ(sound.samples, (Bytes{1, 2, 3, 4}));
}

TEST(SoundWaveReaderTest, OddSizedChunksAreNotPadded)
{
    Vela::DecodedSound sound;
    std::string error;
    // The LIST body is three bytes long, and the reader must step exactly three bytes past it to
    // find the data chunk.
    const Bytes file = WaveFile({FmtChunk(1, 1, 8000, 8), WaveChunk{"LIST", {'a', 'b', 'c'}}, DataChunk({7, 8, 9})});
    ASSERT_TRUE(ParseWave(file, sound, error)) << error;
    EXPECT_EQ(sound.format.samplesPerSec, 8000u);
    EXPECT_EQ(sound.samples, (Bytes{7, 8, 9}));
}

TEST(SoundWaveReaderTest, XorKeyAppliesOnlyBeforeTheData)
{
    Vela::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(ParseWave(WaveFile({FmtChunk(1, 1, 8000, 8), WaveChunk{"xor ", {0x5A}}, DataChunk({0x00, 0xFF, 0x5A})}),
                          sound, error));
    // The key XORs each data byte: 0x00 becomes 0x5A, 0xFF becomes 0xA5 and 0x5A becomes 0x00. A
    // key that arrives after the data leaves the samples as stored.
    EXPECT_EQ(sound.samples, (Bytes{0x5A, 0xA5, 0x00}));
    ASSERT_TRUE(ParseWave(WaveFile({FmtChunk(1, 1, 8000, 8), DataChunk({0x00, 0xFF}), WaveChunk{"xor ", {0x5A}}}),
                          sound, error));
    EXPECT_EQ(sound.samples, (Bytes{0x00, 0xFF}));
}

TEST(SoundWaveReaderTest, DependencyChunkNeverOpensAHostFile)
{
    // The chunk names a file of this machine with a time that cannot match:
    // honoured, it would fail the load (or read the host's file system).
    TestSupport::ScratchFolder host;
    const std::string path = host.Write("source.wav", "host file");
    // The dep body is a one-byte path length, a zero byte, the path, then eight more bytes. The
    // load must still succeed from the data chunk alone.
    Bytes body = {static_cast<std::uint8_t>(path.size()), 0};
    body.insert(body.end(), path.begin(), path.end());
    body.insert(body.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    Vela::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(ParseWave(WaveFile({FmtChunk(1, 1, 8000, 8), WaveChunk{"dep ", body}, DataChunk({1, 2})}), sound, error))
        << error;
    EXPECT_EQ(sound.samples, (Bytes{1, 2}));
}

struct BadWave {
    const char* name;
    Bytes file;
};

class SoundWaveRejectTest : public ::testing::TestWithParam<BadWave> {};

// Each damaged file must fail, give a reason and leave no samples behind.
TEST_P(SoundWaveRejectTest, FailsWithAReason)
{
    Vela::DecodedSound sound;
    std::string error;
    EXPECT_FALSE(ParseWave(GetParam().file, sound, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(sound.samples.empty());
}

// Makes the chunk's header announce a size other than its body length, to exercise the size
// checks.
WaveChunk Lying(WaveChunk chunk, std::uint32_t announced)
{
    chunk.lie = true;
    chunk.announced = announced;
    return chunk;
}

// Rejected files: format 3, a wrong RIFF tag, no data, six channels, 24 bits, a zero rate, sizes
// that run past the file, a three-byte fmt and an empty xor chunk.
INSTANTIATE_TEST_SUITE_P(
    Damaged, SoundWaveRejectTest,
    ::testing::Values(BadWave{"FloatFormat", WaveFile({FmtChunk(3, 1, 44100, 32), DataChunk({0, 0, 0, 0})})},
                      BadWave{"NotRiff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
                      BadWave{"NoData", WaveFile({FmtChunk(1, 1, 8000, 8)})},
                      BadWave{"SixChannels", WaveFile({FmtChunk(1, 6, 8000, 16), DataChunk(Bytes(12))})},
                      BadWave{"TwentyFourBits", WaveFile({FmtChunk(1, 1, 8000, 24), DataChunk(Bytes(3))})},
                      BadWave{"ZeroRate", WaveFile({FmtChunk(1, 1, 0, 16), DataChunk(Bytes(2))})},
                      BadWave{"DataLongerThanFile", WaveFile({FmtChunk(1, 1, 8000, 8), Lying(DataChunk({1, 2}), 4000000000u)})},
                      BadWave{"ChunkJumpsPastEnd", WaveFile({FmtChunk(1, 1, 8000, 8), Lying(WaveChunk{"junk", {1}}, 0xFFFFFFF0u)})},
                      BadWave{"ShortFormat", WaveFile({WaveChunk{"fmt ", {1, 0, 1}}})},
                      BadWave{"EmptyXor", WaveFile({WaveChunk{"xor ", {}}})}),
    [](const ::testing::TestParamInfo<BadWave>& testInfo) { return std::string(testInfo.param.name); });

TEST(SoundWaveReaderTest, EveryTruncationFailsCleanly)
{
    // A valid file with fmt, xor and 64 data bytes. Every shorter prefix, from empty to one byte
    // short, must fail with a reason.
    const Bytes whole = WaveFile({FmtChunk(1, 2, 44100, 16), WaveChunk{"xor ", {3}}, DataChunk(Bytes(64, 9))});
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        Vela::DecodedSound sound;
        std::string error;
        EXPECT_FALSE(Vela::ParseWaveSound(cut.data(), cut.size(), sound, error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

// ---- Sun audio ----

struct MuLawCase {
    std::uint8_t byte;
    std::int16_t sample;
};

class SoundMuLawTest : public ::testing::TestWithParam<MuLawCase> {};

TEST_P(SoundMuLawTest, DecodesBySegment)
{
    // DecodeMuLaw maps one byte to one 16-bit sample, and the table pairs bytes with expected
    // values.
    EXPECT_EQ(Vela::DecodeMuLaw(GetParam().byte), GetParam().sample);
}

// 0x80 and 0x00 are the loudest codes of the top segment, like 0x81 and 0x01 just below them.
INSTANTIATE_TEST_SUITE_P(Bytes, SoundMuLawTest,
                         ::testing::Values(MuLawCase{0xFF, 0}, MuLawCase{0x7F, 0}, MuLawCase{0x80, 31616},
                                           MuLawCase{0x00, -31616}, MuLawCase{0x81, 30592}, MuLawCase{0x01, -30592},
                                           MuLawCase{0xF0, 120}, MuLawCase{0xEF, 128}, MuLawCase{0xA0, 7808}));

TEST(SoundAuReaderTest, MuLawBecomesSixteenBitSamples)
{
    // Each mu-law byte becomes two output bytes, so three input bytes yield three 16-bit samples.
    const Bytes file = TestSupport::AuFile(1, 8000, 1, {0xFF, 0x80, 0x01}, 32);
    Vela::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(Vela::ParseAuSound(file.data(), file.size(), sound, error)) << error;
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    EXPECT_EQ(sound.format.samplesPerSec, 8000u);
    EXPECT_EQ(Samples16(sound), (std::vector<std::int16_t>{0, 31616, -30592}));
}

TEST(SoundAuReaderTest, SignedLinearBytesBecomeUnsigned)
{
    const Bytes file = TestSupport::AuFile(2, 11025, 2, {0x00, 0x7F, 0x80, 0xFF});
    Vela::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(Vela::ParseAuSound(file.data(), file.size(), sound, error)) << error;
    EXPECT_EQ(sound.format.bitsPerSample, 8);
    EXPECT_EQ(sound.format.channels, 2);
    // Signed 8-bit samples become unsigned by flipping the top bit: 0x00 to 0x80, 0x7F to 0xFF,
    // 0x80 to 0x00 and 0xFF to 0x7F.
    EXPECT_EQ(sound.samples, (Bytes{0x80, 0xFF, 0x00, 0x7F}));
}

TEST(SoundAuReaderTest, UnknownSizeReadsToTheEnd)
{
    // A size of 0xFFFFFFFF is taken as unknown, so all three bytes after the header are read.
    const Bytes file = TestSupport::AuFile(2, 8000, 1, {1, 2, 3}, 24, 0xFFFFFFFFu);
    Vela::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(Vela::ParseAuSound(file.data(), file.size(), sound, error)) << error;
    EXPECT_EQ(sound.samples.size(), 3u);
}

TEST(SoundAuReaderTest, DamagedHeadersFail)
{
    const Bytes cases[] = {
        TestSupport::AuFile(3, 8000, 1, {0, 0}),                // 16-bit linear
        TestSupport::AuFile(1, 8000, 3, {0, 0, 0}),             // three channels
        TestSupport::AuFile(1, 0, 1, {0}),                      // no rate
        TestSupport::AuFile(1, 8000, 1, {0, 0}, 24, 100),       // announces more than present
        TestSupport::AuFile(1, 8000, 1, {0}, 16),               // offset inside the header
    };
    for (const Bytes& file : cases) {
        Vela::DecodedSound sound;
        std::string error;
        EXPECT_FALSE(Vela::ParseAuSound(file.data(), file.size(), sound, error));
        EXPECT_FALSE(error.empty());
    }
    Bytes offsetPastEnd = TestSupport::AuFile(1, 8000, 1, {0});
    // Byte 7 is the low byte of the big-endian data offset in a Sun audio header, and 200 points
    // past the end of this short file.
    offsetPastEnd[7] = 200;
    const Bytes whole = TestSupport::AuFile(1, 8000, 1, {1, 2, 3, 4});
    // Passing a shorter length over the full buffer checks every truncation without copying.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        Vela::DecodedSound sound;
        std::string error;
        EXPECT_FALSE(Vela::ParseAuSound(whole.data(), length, sound, error)) << length;
    }
    Vela::DecodedSound sound;
    std::string error;
    EXPECT_FALSE(Vela::ParseAuSound(offsetPastEnd.data(), offsetPastEnd.size(), sound, error));
}

// ---- Files through the archive layer ----

class SoundFileReaderTest : public ::testing::Test {
protected:
    // The scratch folder must be mounted before anything is written or read through the archive
    // layer.
    void SetUp() override { ASSERT_TRUE(mFiles.IsMounted()); }

    // 4410 frames of a two-channel tone at 44100 Hz, a tenth of a second.
    std::vector<std::int16_t> mTone = TestSupport::SineTone(4410, 2, 44100, 441.0, 12000.0);
    TestSupport::MountedScratchFolder mFiles;
};

TEST_F(SoundFileReaderTest, OggVorbisDecodesWholly)
{
    mFiles.Write("fx/tone.ogg", TestSupport::OggVorbisFile(mTone, 2, 44100));
    Vela::DecodedSound sound;
    std::string error;
    // The name has no extension, and ReadSoundFile finds the .ogg written above.
    ASSERT_TRUE(Vela::ReadSoundFile("fx/tone", sound, error)) << error;
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.samplesPerSec, 44100u);
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    const auto samples = Samples16(sound);
    ASSERT_EQ(samples.size(), mTone.size());
    double error2 = 0.0, signal = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        error2 += std::pow(samples[i] - mTone[i], 2.0);
        signal += std::pow(mTone[i], 2.0);
    }
    // Compares error energy with signal energy. Vorbis is lossy, so only a ratio under 1% is
    // required.
    EXPECT_LT(error2 / signal, 0.01) << "lossy, but the same tone";
}

TEST_F(SoundFileReaderTest, OggMissingAPageFails)
{
    // Two seconds of noise span several pages; without one, the last page still
    // announces the whole length, and decoding falls short of it.
    std::vector<std::int16_t> noise(2 * 88200);
    // A fixed linear congruential sequence, so the noise and the page layout repeat on every run.
    std::uint32_t state = 1;
    for (std::int16_t& sample : noise) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::int16_t>(state >> 18);
    }
    const Bytes whole = TestSupport::OggVorbisFile(noise, 2, 44100);
    ASSERT_GE(TestSupport::OggPageCount(whole), 5u);
    // Page index 3 is dropped. The guard above ensures at least five pages, so that page is not
    // the last.
    mFiles.Write("fx/gap.ogg", TestSupport::WithoutOggPage(whole, 3));
    Vela::DecodedSound sound;
    std::string error;
    // The failure must be reported as kBadFile, with the shortfall named in the error and no
    // partial samples.
    EXPECT_EQ(Vela::ReadOggSound("fx/gap.ogg", sound, error), Vela::SoundReadResult::kBadFile);
    EXPECT_NE(error.find("ended after"), std::string::npos) << error;
    EXPECT_TRUE(sound.samples.empty());
}

TEST_F(SoundFileReaderTest, TruncatedOggNeverYieldsMoreThanItHolds)
{
    const Bytes whole = TestSupport::OggVorbisFile(mTone, 2, 44100);
    // Cuts at every 97th length. A cut may still decode, but never to more bytes than the tone's
    // 16-bit samples take, which is mTone.size() * 2.
    for (std::size_t length = 0; length < whole.size(); length += 97) {
        mFiles.Write("fx/cut.ogg", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        Vela::DecodedSound sound;
        std::string error;
        const Vela::SoundReadResult result = Vela::ReadOggSound("fx/cut.ogg", sound, error);
        if (result == Vela::SoundReadResult::kDecoded)
            EXPECT_LE(sound.samples.size(), mTone.size() * 2) << length;
        else
            EXPECT_FALSE(error.empty()) << length;
    }
}

TEST_F(SoundFileReaderTest, ReadersAreTriedInTurn)
{
    // A damaged Ogg and a floating-point WAVE give way to the Sun audio file.
    mFiles.Write("fx/s.ogg", Bytes(100, 'x'));
    mFiles.Write("fx/s.wav", WaveFile({FmtChunk(3, 1, 44100, 32), DataChunk(Bytes(4))}));
    mFiles.Write("fx/s.au", TestSupport::AuFile(2, 8000, 1, {0}));
    Vela::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(Vela::ReadSoundFile("fx/s", sound, error)) << error;
    EXPECT_EQ(sound.format.bitsPerSample, 8);

    // Without the Sun audio file every reader fails. The error must name the Ogg file and the
    // WAVE's reason together, and a name with no file at all gives its own message.
    mFiles.Remove("fx/s.au");
    EXPECT_FALSE(Vela::ReadSoundFile("fx/s", sound, error));
    EXPECT_NE(error.find("fx/s.ogg"), std::string::npos) << error;
    EXPECT_NE(error.find("not PCM"), std::string::npos) << error;
    EXPECT_FALSE(Vela::ReadSoundFile("fx/none", sound, error));
    EXPECT_NE(error.find("no file"), std::string::npos) << error;
}

TEST_F(SoundFileReaderTest, ArchiveFileSeeksLikeTheDecodersExpect)
{
    mFiles.Write("data.bin", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Vela::TAudiereFile file("data.bin");
    ASSERT_TRUE(file.IsOpen());
    // On a ten-byte file, 3 back from the end is 7, and then 2 back from there is 5.
    ASSERT_TRUE(file.Seek(-3, Platform::StreamFile::kEnd));
    EXPECT_EQ(file.Tell(), 7);
    ASSERT_TRUE(file.Seek(-2, Platform::StreamFile::kCurrent));
    EXPECT_EQ(file.Tell(), 5);
    // Seeking past the end, before the start or with an unknown origin must fail and leave the
    // position at 5.
    EXPECT_FALSE(file.Seek(3, Platform::StreamFile::kEnd));
    EXPECT_FALSE(file.Seek(-11, Platform::StreamFile::kEnd));
    EXPECT_FALSE(file.Seek(0, 7));
    EXPECT_EQ(file.Tell(), 5);
    std::uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 5);
    EXPECT_FALSE(Vela::TAudiereFile("missing.bin").IsOpen());
    Vela::TAudiereFile missing("missing.bin");
    // A file that failed to open reads nothing and refuses to seek.
    EXPECT_EQ(missing.Read(&byte, 1), 0u);
    EXPECT_FALSE(missing.Seek(0, Platform::StreamFile::kBegin));
}

} // namespace
