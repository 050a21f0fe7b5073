// sound_generator: synthesises the pack's effects and music loops
// (PackAssets.h) and writes them as Ogg Vorbis files.
//
//   sound_generator <output folder>
//
// Everything is mono at 22050 Hz. Effects are short enveloped tones or noise;
// the music loops are chord patterns whose length is a whole number of bars,
// with every note ending inside the loop, so they repeat without a click.
// Noise comes from a fixed-seed generator: the files are the same every build.
#include "tools/PackAssets.h"
#include "tools/ToolOutput.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const char kTool[] = "sound_generator";
const int kRate = 22050;
const double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// A 32-bit linear congruential generator whose arithmetic wraps modulo 2^32. NoiseSweep builds a
// fresh one on each call, so every run starts from the same fixed seed and gives the same samples.
class Noise {
public:
    float Next()
    {
        mState = mState * 1103515245u + 12345u;
        // Takes the 16 bits from bit 8 upward (0..65535) and maps them onto [-1, 1): 0 gives -1.0,
        // 32768 gives 0.0 and 65535 gives about 0.99997.
        return static_cast<float>((mState >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    std::uint32_t mState = 2024u;
};

// Equal temperament around A4: 0 gives 440 Hz, 3 gives about 523.25 Hz, 12 gives 880 Hz and -12
// gives 220 Hz.
double NoteFrequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Adds a soft tone (sine with a little third harmonic) with attack and decay.
void AddTone(Samples& out, double start, double seconds, double frequency, double endFrequency, float level)
{
    // Start and length truncate to whole samples: a start of 0.12 s is sample 2646, and 0.35 s is
    // 7717 samples. The buffer only grows and fills with zeros, so tones can overlap and be
    // summed, and a late start leaves silence before it.
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(seconds * kRate);
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        // A linear ramp over about 132 samples (6 ms) stops the tone from opening with a step. The
        // squared (1 - t) decay then brings it to zero at its end.
        const double attack = std::min(1.0, static_cast<double>(i) / (0.006 * kRate));
        const double envelope = attack * std::pow(1.0 - t, 2.0);
        // Phase is accumulated from the frequency at each sample, which glides linearly from
        // frequency to endFrequency. This keeps the wave continuous while the pitch moves.
        phase += 2.0 * kPi * (frequency + (endFrequency - frequency) * t) / kRate;
        const double wave = std::sin(phase) + 0.2 * std::sin(3.0 * phase);
        // Adds instead of assigning, so overlapping tones mix. Their sum can pass ±1; Encode
        // clamps it.
        out[first + i] += static_cast<float>(wave * envelope * level);
    }
}

Samples NoiseSweep(double seconds)
{
    Noise noise;
    Samples out(static_cast<std::size_t>(seconds * kRate));
    float low = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(out.size());
        // A one-pole low-pass whose corner rises and falls: the sweep.
        const float factor = static_cast<float>(0.02 + 0.25 * std::sin(kPi * t));
        // The filter factor runs from 0.02 at both ends to 0.27 in the middle. Multiplying by
        // sin(πt) makes the sound start and end at zero.
        low += factor * (noise.Next() - low);
        out[i] = low * static_cast<float>(std::sin(kPi * t)) * 0.8f;
    }
    return out;
}

// A loop of `bars` bars of four beats: a chord on each bar, an arpeggio on the beats.
Samples MusicLoop(const std::vector<std::vector<int>>& chords, double beatSeconds, int octaveShift)
{
    Samples out;
    // With beatSeconds 0.5, a bar is 2 s, so four chords make 8 s, or 176400 samples.
    const double bar = beatSeconds * 4.0;
    for (std::size_t index = 0; index < chords.size(); ++index) {
        const std::vector<int>& chord = chords[index];
        const double start = bar * static_cast<double>(index);
        // Each chord note is held an octave down (note - 12) for 98% of the bar.
        for (const int note : chord)
            AddTone(out, start, bar * 0.98, NoteFrequency(note - 12 + octaveShift),
                    NoteFrequency(note - 12 + octaveShift), 0.12f);
        for (int beat = 0; beat < 8; ++beat) {
            // Eight half-beat steps cycle through the chord, and steps 4 to 7 are an octave
            // higher: {3, 7, 10} gives 3, 7, 10, 3, 19, 22, 15, 19. Every chord must be non-empty,
            // or the modulo divides by zero.
            const int note = chord[static_cast<std::size_t>(beat) % chord.size()] + (beat >= 4 ? 12 : 0);
            AddTone(out, start + beat * beatSeconds / 2.0, beatSeconds * 0.9, NoteFrequency(note + octaveShift),
                    NoteFrequency(note + octaveShift), 0.16f);
        }
    }
    // Pads or cuts the buffer to exactly chords.size() bars, whatever the tones' tails add.
    out.resize(static_cast<std::size_t>(bar * static_cast<double>(chords.size()) * kRate), 0.0f);
    return out;
}

// Each tone is built from fixed calls into an empty buffer. Silence is kRate / 10 = 2205 zero
// samples (0.1 s). Buzz's two voices, 3 Hz apart, beat against each other. Sad glides each of its
// notes down one semitone (2 to 1, -1 to -2, -4 to -5).
Samples Synthesise(PackAssets::Tone tone)
{
    Samples out;
    switch (tone) {
    case PackAssets::Tone::Click:
        AddTone(out, 0.0, 0.05, 1800.0, 1200.0, 0.6f);
        break;
    case PackAssets::Tone::Hover:
        AddTone(out, 0.0, 0.08, 1320.0, 1480.0, 0.25f);
        break;
    case PackAssets::Tone::Chime:
        AddTone(out, 0.0, 0.35, NoteFrequency(3), NoteFrequency(3), 0.45f);
        AddTone(out, 0.12, 0.5, NoteFrequency(10), NoteFrequency(10), 0.45f);
        break;
    case PackAssets::Tone::Buzz:
        AddTone(out, 0.0, 0.4, 180.0, 110.0, 0.5f);
        AddTone(out, 0.0, 0.4, 183.0, 112.0, 0.3f);
        break;
    case PackAssets::Tone::Whoosh:
        out = NoiseSweep(0.45);
        break;
    case PackAssets::Tone::Pop:
        AddTone(out, 0.0, 0.09, 900.0, 260.0, 0.6f);
        break;
    case PackAssets::Tone::Siren:
        for (int i = 0; i < 4; ++i)
            AddTone(out, i * 0.3, 0.3, i % 2 ? 660.0 : 880.0, i % 2 ? 660.0 : 880.0, 0.35f);
        break;
    case PackAssets::Tone::Silence:
        out.assign(kRate / 10, 0.0f);
        break;
    case PackAssets::Tone::MenuLoop:
        // I - vi - IV - V in C major, in semitones from A4.
        out = MusicLoop({{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}}, 0.5, 0);
        break;
    case PackAssets::Tone::Tick:
        AddTone(out, 0.0, 0.04, 620.0, 520.0, 0.5f);
        break;
    case PackAssets::Tone::Fanfare:
        for (int i = 0; i < 4; ++i)
            AddTone(out, i * 0.11, 0.22, NoteFrequency(3 + 4 * i - (i == 3 ? 1 : 0)),
                    NoteFrequency(3 + 4 * i - (i == 3 ? 1 : 0)), 0.35f);
        for (const int note : {3, 7, 10, 15})
            AddTone(out, 0.44, 0.9, NoteFrequency(note), NoteFrequency(note), 0.2f);
        break;
    case PackAssets::Tone::Sad:
        for (int i = 0; i < 3; ++i)
            AddTone(out, i * 0.25, 0.4, NoteFrequency(2 - 3 * i), NoteFrequency(1 - 3 * i), 0.35f);
        break;
    case PackAssets::Tone::WardLoop:
        // I - IV - vi - V in D major, quicker than the menus.
        out = MusicLoop({{5, 9, 12}, {10, 14, 17}, {2, 5, 9}, {0, 4, 7}}, 0.4, 0);
        break;
    case PackAssets::Tone::CutsceneLoop:
        // The -5 shift moves every note down five semitones; a 0.7 s beat gives a 2.8 s bar.
        out = MusicLoop({{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -2, 2}}, 0.7, -5);
        break;
    }
    return out;
}

// With flush set, every pending packet is forced out, even into a short page. Without it, only
// full pages are written. Returns false on the first short write.
bool WritePages(ogg_stream_state& stream, std::FILE* file, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file) !=
                static_cast<std::size_t>(page.header_len) ||
            std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file) !=
                static_cast<std::size_t>(page.body_len))
            return false;
    }
    return true;
}

bool Encode(const Samples& samples, std::FILE* file)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Sets up one channel at kRate in variable bit rate mode at quality 0.3.
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", kTool);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    // Flushing the three header packets here lets the audio data begin on a fresh page, as the Ogg
    // Vorbis mapping requires.
    bool ok = WritePages(stream, file, true);
    // Encodes each analysis block that is ready and writes out only full pages. Once a write
    // fails, ok stays false and the loops stop.
    const auto drain = [&] {
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = WritePages(stream, file, false);
            }
        }
    };
    const std::size_t chunk = 1024;
    for (std::size_t offset = 0; ok && offset < samples.size(); offset += chunk) {
        const std::size_t count = std::min(chunk, samples.size() - offset);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            buffer[0][i] = std::max(-1.0f, std::min(1.0f, samples[offset + i]));
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // A write of zero samples marks the end of the stream; the last page then
    // carries the total length that readers ask for.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // The final flush writes the last partial page.
    ok = ok && WritePages(stream, file, true);
    // Clears in the reverse order of setup, and runs even after a failed write, so the encoder
    // state is always released.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return PackTools::Fail(kTool, "usage: sound_generator <output folder>");
    // Each asset is written below the output folder, and its subfolders are created. The file is
    // closed even when encoding failed. The first failure ends the run with status 1, and files
    // already written stay.
    for (const PackAssets::SoundAsset& asset : PackAssets::kSounds) {
        const std::filesystem::path target = PackTools::PrepareOutput(argv[1], asset.mPath);
        std::FILE* file = std::fopen(target.c_str(), "wb");
        if (!file)
            return PackTools::Fail(kTool, "cannot create " + target.string());
        const bool encoded = Encode(Synthesise(asset.mTone), file);
        const bool closed = std::fclose(file) == 0;
        if (!encoded || !closed)
            return PackTools::Fail(kTool, "cannot encode " + target.string());
    }
    return 0;
}
