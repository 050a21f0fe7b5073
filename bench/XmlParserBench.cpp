// Throughput of the XML pull parser on a generated scene-like file of a few
// megabytes (nested clips with many attributes, some text and comments), with
// pugixml parsing the same bytes in the same run for comparison.
#include "Framework/XMLParser.h"

#include <benchmark/benchmark.h>

#if __has_include(<pugixml.hpp>)
#include <pugixml.hpp>
#define CORVELLE_HAVE_PUGIXML 1
#endif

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

void BM_XMLParser(benchmark::State& state)
{
    const std::vector<uint8_t>& scene = Scene();
    for (auto _ : state) {
        Vela::XMLParser parser;
        parser.OpenBuffer(scene, Vela::UTFReader::EncodingSingleByte, true, "scene.xml");
        Vela::XMLElement element;
        std::size_t attributes = 0;
        while (parser.NextElement(element))
            attributes += element.GetAttributes().size();
        if (parser.HasFailed())
            state.SkipWithError("the scene did not parse");
        benchmark::DoNotOptimize(attributes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.size()));
}
BENCHMARK(BM_XMLParser)->Unit(benchmark::kMillisecond);

#ifdef CORVELLE_HAVE_PUGIXML
std::size_t CountAttributes(const pugi::xml_node& node)
{
    std::size_t count = 0;
    for (const pugi::xml_node& child : node.children())
        count += static_cast<std::size_t>(std::distance(child.attributes_begin(), child.attributes_end())) +
                 CountAttributes(child);
    return count;
}

void BM_Pugixml(benchmark::State& state)
{
    const std::vector<uint8_t>& scene = Scene();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(scene.data(), scene.size());
        if (!result)
            state.SkipWithError("the scene did not parse");
        benchmark::DoNotOptimize(CountAttributes(document));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.size()));
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);
#endif

} // namespace
