// Throughput of the XML pull parser on a generated scene-like file of a few
// megabytes (nested clips with many attributes, some text and comments), and
// on the pack's own level and layout files (read from the built Game.pak in
// CORVELLE_PACK_DIR), against pugixml parsing the same bytes.
//
// Both sides run in one benchmark, interleaved (the order alternates from one
// iteration to the next), after one warm-up parse each. Each side gets a fresh
// copy of the bytes per parse, since both parse in place. Freed memory stays
// in the process (no trimming, no separate mappings for large blocks), so that
// neither side pays page faults for memory the other reuses. Both count the
// attributes they saw; the counts must agree. "vs_pugixml" is our throughput
// divided by pugixml's (1.0 means as fast).
//
// The pack's files are small (a few to some eighty kilobytes), so each side
// keeps its memory from parse to parse, as a loader reading one file after
// another would: our parser object and element record are reused (the parser
// copies the bytes into the buffer it already has), and pugixml's document is
// reused, loading a copy of the bytes made into a buffer kept by the bench.
// Each pack benchmark times every file of its kind in turn and reports each
// file's ratio under the file's name, and the lowest as "worst". A small file
// is parsed several times in a row per timing (about 64 KB of input), and the
// pack's timings are the thread's CPU time, so that neither the clock's cost
// nor another process's turn on the core falls on one side more than the other.
#include "Base/Files/Pak.h"
#include "Base/Xml/XMLParser.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#if __has_include(<pugixml.hpp>)
#include <pugixml.hpp>
#define CORVELLE_HAVE_PUGIXML 1
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void AppendClip(std::string& out, int id, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth), ' ');
    out += indent + "<clip name=\"clip_" + std::to_string(id) + "\" x=\"" + std::to_string(id % 1024) +
           "\" y=\"" + std::to_string((id * 7) % 768) + "\" scaleX=\"1.25\" scaleY=\"0.75\" rotation=\"0.5\""
           " alpha=\"255\" color=\"0xFFFFFFFF\" visible=\"true\" group=\"3\" image=\"IMAGE_WARD_BED_" +
           std::to_string(id % 40) + "\" hotspot='center'>\n";
    out += indent + " <keyframe time=\"0.0\" x=\"0\" y=\"0\" ease=\"linear\"/>\n";
    out += indent + " <keyframe time=\"0.5\" x=\"12\" y=\"-4\" ease=\"in-out\"/>\n";
    out += indent + " <text font=\"FONT_DEFAULT\" align=\"left\">Patient &amp; bed " + std::to_string(id) + "</text>\n";
    if (id % 16 == 0)
        out += indent + " <!-- generated block " + std::to_string(id) + " -->\n";
}

// Clips nested four deep, repeated until the text passes the wanted size.
std::vector<uint8_t> MakeScene(std::size_t wantedBytes)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene width=\"1024\" height=\"768\">\n<root>\n";
    int id = 0;
    while (out.size() < wantedBytes) {
        for (int depth = 1; depth <= 4; ++depth)
            AppendClip(out, id++, depth);
        for (int depth = 4; depth >= 1; --depth)
            out += std::string(static_cast<std::size_t>(depth), ' ') + "</clip>\n";
    }
    out += "</root>\n</scene>\n";
    return std::vector<uint8_t>(out.begin(), out.end());
}

const std::vector<uint8_t>& Scene()
{
    static const std::vector<uint8_t> scene = MakeScene(4 << 20);
    return scene;
}

// Keeps freed memory in the process for both sides alike.
void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

using XmlBenchClock = std::chrono::steady_clock;

double SecondsSince(XmlBenchClock::time_point start)
{
    return std::chrono::duration<double>(XmlBenchClock::now() - start).count();
}

// Attributes of every start element; -1 when the scene did not parse.
int64_t CountWithPullParser(const std::vector<uint8_t>& scene)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(scene.size() + 1); // room for the reader's terminating zero
    bytes.assign(scene.begin(), scene.end());
    Vela::XMLParser parser;
    parser.OpenBuffer(std::move(bytes), Vela::UTFReader::EncodingSingleByte, true, "scene.xml");
    Vela::XMLElement element;
    int64_t attributes = 0;
    while (parser.NextElement(element))
        attributes += static_cast<int64_t>(element.GetAttributes().size());
    return parser.HasFailed() ? -1 : attributes;
}

void ReportThroughput(benchmark::State& state, const char* name, double seconds)
{
    const double bytes = static_cast<double>(Scene().size()) * static_cast<double>(state.iterations());
    state.counters[name] = seconds > 0.0 ? bytes / seconds / 1e6 : 0.0;
}

void BM_XMLParser(benchmark::State& state)
{
    KeepFreedMemory();
    const std::vector<uint8_t>& scene = Scene();
    benchmark::DoNotOptimize(CountWithPullParser(scene));
    for (auto _ : state) {
        if (CountWithPullParser(scene) < 0)
            state.SkipWithError("the scene did not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.size()));
}
BENCHMARK(BM_XMLParser)->Unit(benchmark::kMillisecond);

#ifdef CORVELLE_HAVE_PUGIXML
int64_t CountAttributes(const pugi::xml_node& node)
{
    int64_t count = 0;
    for (const pugi::xml_node& child : node.children())
        count += static_cast<int64_t>(std::distance(child.attributes_begin(), child.attributes_end())) +
                 CountAttributes(child);
    return count;
}

int64_t CountWithPugixml(const std::vector<uint8_t>& scene)
{
    pugi::xml_document document;
    // load_buffer copies the bytes, as the pull parser's caller does above.
    if (!document.load_buffer(scene.data(), scene.size()))
        return -1;
    return CountAttributes(document);
}

void BM_XMLParserVsPugixml(benchmark::State& state)
{
    KeepFreedMemory();
    const std::vector<uint8_t>& scene = Scene();
    const int64_t expected = CountWithPullParser(scene);
    if (expected < 0 || CountWithPugixml(scene) != expected) {
        state.SkipWithError("the two parsers disagree on the scene");
        return;
    }
    double oursSeconds = 0.0;
    double pugixmlSeconds = 0.0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool ours = (side == 0) == oursFirst;
            const auto start = XmlBenchClock::now();
            const int64_t counted = ours ? CountWithPullParser(scene) : CountWithPugixml(scene);
            (ours ? oursSeconds : pugixmlSeconds) += SecondsSince(start);
            if (counted != expected)
                state.SkipWithError("a parse gave another attribute count");
        }
        oursFirst = !oursFirst;
    }
    ReportThroughput(state, "ours_MB/s", oursSeconds);
    ReportThroughput(state, "pugixml_MB/s", pugixmlSeconds);
    state.counters["vs_pugixml"] = oursSeconds > 0.0 ? pugixmlSeconds / oursSeconds : 0.0;
}
BENCHMARK(BM_XMLParserVsPugixml)->Unit(benchmark::kMillisecond);

// One file of the pack, its bytes and the attribute count both sides must see.
struct PackXmlFile {
    std::string name; // the file name without folder and extension
    std::vector<uint8_t> bytes;
    int64_t attributes = 0;
    int repeats = 1; // parses per timing
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct PackXmlFiles {
    std::vector<PackXmlFile> levels;
    std::vector<PackXmlFile> layouts;
    std::string error;
};

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The pack's level files (the wards and the clinic) and the menu layouts, named
// after the sources they are built from.
const PackXmlFiles& PackFiles()
{
    static const PackXmlFiles files = [] {
        PackXmlFiles found;
        if (!Vela::PakInit(nullptr) ||
            !Vela::PakMount((std::string(CORVELLE_PACK_DIR) + "/Game.pak").c_str(), "/", false)) {
            found.error = "the data pack could not be mounted from " CORVELLE_PACK_DIR " (build the target pack)";
            return found;
        }
        const auto load = [&found](const std::string& path, std::vector<PackXmlFile>& into) {
            PackXmlFile file;
            file.name = std::filesystem::path(path).stem().string();
            if (Vela::PakLoadFile(path, Vela::kPakMaxScene, file.bytes) != Vela::PakLoadResult::Loaded)
                found.error = path + " is not in the pack";
            into.push_back(std::move(file));
        };
        for (int level = 0; Vela::PakExists(("properties/level/level_0" + std::to_string(level) + ".xml").c_str());
             ++level)
            load("properties/level/level_0" + std::to_string(level) + ".xml", found.levels);
        load("properties/level/clinic.xml", found.levels);
        std::vector<std::string> layouts;
        for (const auto& entry : std::filesystem::directory_iterator(CORVELLE_DATA_DIR "/Game/properties/menu"))
            if (entry.path().extension() == ".xml")
                layouts.push_back("properties/menu/" + LowerCase(entry.path().filename().string()));
        std::sort(layouts.begin(), layouts.end());
        for (const std::string& layout : layouts)
            load(layout, found.layouts);
        if (found.levels.size() < 2 || found.layouts.empty())
            found.error = "the pack holds no level files or no layouts";
        return found;
    }();
    return files;
}

// Our side: one parser and one element record for every parse.
class ReusedPullParser {
public:
    int64_t Count(const std::vector<uint8_t>& bytes)
    {
        mParser.OpenMemory(bytes.data(), bytes.size(), Vela::UTFReader::EncodingSingleByte, true, "pack.xml");
        int64_t attributes = 0;
        while (mParser.NextElement(mElement))
            attributes += static_cast<int64_t>(mElement.GetAttributes().size());
        return mParser.HasFailed() ? -1 : attributes;
    }

private:
    Vela::XMLParser mParser;
    Vela::XMLElement mElement;
};

// pugixml's side: one document, loading in place from a buffer the bench keeps.
class ReusedPugixml {
public:
    int64_t Count(const std::vector<uint8_t>& bytes)
    {
        mCopy.assign(bytes.begin(), bytes.end());
        if (!mDocument.load_buffer_inplace(mCopy.data(), mCopy.size()))
            return -1;
        return CountAttributes(mDocument);
    }

private:
    std::vector<uint8_t> mCopy;
    pugi::xml_document mDocument;
};

void RunPackFiles(benchmark::State& state, std::vector<PackXmlFile> files)
{
    KeepFreedMemory();
    if (!PackFiles().error.empty()) {
        state.SkipWithError(PackFiles().error.c_str());
        return;
    }
    ReusedPullParser ours;
    ReusedPugixml theirs;
    for (PackXmlFile& file : files) {
        file.repeats = static_cast<int>(std::max<std::size_t>(1, (64u << 10) / std::max<std::size_t>(1, file.bytes.size())));
        file.attributes = ours.Count(file.bytes);
        if (file.attributes < 0 || theirs.Count(file.bytes) != file.attributes) {
            state.SkipWithError(("the two parsers disagree on " + file.name).c_str());
            return;
        }
    }
    std::vector<double> oursSeconds(files.size(), 0.0);
    std::vector<double> pugixmlSeconds(files.size(), 0.0);
    bool oursFirst = true;
    for (auto _ : state) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            for (int side = 0; side < 2; ++side) {
                const bool mine = (side == 0) == oursFirst;
                const double start = ThreadCpuSeconds();
                int64_t counted = 0;
                for (int repeat = 0; repeat < files[i].repeats; ++repeat)
                    counted += mine ? ours.Count(files[i].bytes) : theirs.Count(files[i].bytes);
                (mine ? oursSeconds : pugixmlSeconds)[i] += ThreadCpuSeconds() - start;
                if (counted != files[i].attributes * files[i].repeats)
                    state.SkipWithError("a parse gave another attribute count");
            }
        }
        oursFirst = !oursFirst;
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const double ratio = oursSeconds[i] > 0.0 ? pugixmlSeconds[i] / oursSeconds[i] : 0.0;
        state.counters[files[i].name] = ratio;
        worst = i == 0 ? ratio : std::min(worst, ratio);
    }
    state.counters["worst"] = worst;
}

void BM_PackLevelsVsPugixml(benchmark::State& state) { RunPackFiles(state, PackFiles().levels); }
BENCHMARK(BM_PackLevelsVsPugixml)->Unit(benchmark::kMillisecond);

void BM_PackLayoutsVsPugixml(benchmark::State& state) { RunPackFiles(state, PackFiles().layouts); }
BENCHMARK(BM_PackLayoutsVsPugixml)->Unit(benchmark::kMillisecond);
#endif

} // namespace
