// Throughput of the XML pull parser on a generated scene-like file of a few
// megabytes (nested clips with many attributes, some text and comments),
// against pugixml parsing the same bytes.
//
// Both sides run in one benchmark, interleaved (the order alternates from one
// iteration to the next), after one warm-up parse each. Each side gets a fresh
// copy of the bytes per parse, since both parse in place. Freed memory stays
// in the process (no trimming, no separate mappings for large blocks), so that
// neither side pays page faults for memory the other reuses. Both count the
// attributes they saw; the counts must agree. "vs_pugixml" is our throughput
// divided by pugixml's (1.0 means as fast).
#include "Framework/XMLParser.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#if __has_include(<pugixml.hpp>)
#include <pugixml.hpp>
#define CORVELLE_HAVE_PUGIXML 1
#endif

#include <chrono>
#include <cstdint>
#include <cstring>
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
#endif

} // namespace
