// particle_tool: writes particle files for tests and for the data pack with
// the engine's own serialisation code, and shows what a particle file holds.
//
//   particle_tool [--binary] [-i description.txt] [name=value ...] -o out.psi
//   particle_tool --dump file.psi
//
// A description has one "name = value" line per field (see
// kpeParticleDescription.h); assignments on the command line come after the
// description's. Values are checked as the engine checks a file it loads: a
// value the engine would bound is refused here, so that files say what they do.
#include "Scene/Particles/kpeParticleDescription.h"
#include "Scene/Particles/kpeParticleFile.h"
#include "tools/ToolOutput.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: particle_tool [--binary] [-i description.txt] [name=value ...] -o out.psi\n"
                      "       particle_tool --dump file.psi\n";

int Fail(const std::string& message)
{
    std::cerr << "particle_tool: " << message << "\n";
    return 1;
}

int Dump(const std::string& path)
{
    std::string bytes;
    if (!PackTools::ReadWholeFile(path, bytes))
        return Fail("cannot read '" + path + "'");
    KPE::TKpeParticleSystemInfo info;
    std::string reason;
    std::vector<std::string> adjustments;
    if (!KPE::kpeParticleFile::Read(bytes, info, reason, adjustments))
        return Fail(path + ": " + reason);
    for (const std::string& adjustment : adjustments)
        std::cerr << "particle_tool: " << path << ": " << adjustment << "\n";
    std::cout << KPE::kpeParticleDescription::Format(info);
    return 0;
}

struct Options {
    bool binary = false;
    std::string description;
    std::vector<std::string> assignments;
    std::string output;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--binary") {
            options.binary = true;
        } else if ((argument == "-i" || argument == "-o") && i + 1 < argc) {
            (argument == "-i" ? options.description : options.output) = argv[++i];
        } else if (argument.find('=') != std::string::npos) {
            options.assignments.push_back(argument);
        } else {
            return false;
        }
    }
    return !options.output.empty();
}

int Write(const Options& options)
{
    KPE::TKpeParticleSystemInfo info;
    std::string reason;
    if (!options.description.empty()) {
        std::string text;
        if (!PackTools::ReadWholeFile(options.description, text))
            return Fail("cannot read '" + options.description + "'");
        if (!KPE::kpeParticleDescription::Parse(text, info, reason))
            return Fail(options.description + ": " + reason);
    }
    for (const std::string& assignment : options.assignments) {
        if (!KPE::kpeParticleDescription::Apply(assignment, info, reason))
            return Fail(reason);
    }
    KPE::TKpeParticleSystemInfo checked = info;
    std::vector<std::string> adjustments;
    if (!KPE::kpeParticleFile::Check(checked, reason, adjustments))
        return Fail(reason);
    if (!adjustments.empty())
        return Fail("out of range: " + adjustments.front());
    std::string bytes;
    const auto format = options.binary ? KPE::kpeParticleFile::kBinary : KPE::kpeParticleFile::kXml;
    if (!KPE::kpeParticleFile::Write(info, format, bytes, reason))
        return Fail("cannot encode: " + reason);
    std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        return Fail("cannot write '" + options.output + "'");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--dump")
        return Dump(argv[2]);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    return Write(options);
}
