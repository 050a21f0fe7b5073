// Base of every record read from a configuration section of a level file: a
// "struct" scene variable whose "name" ends in "Cfg". The record's name is
// the section's key, that name without "Cfg".
#pragma once

#include <memory>
#include <string>

namespace Vela {
class Variable;
}

struct TBaseConfig {
    virtual ~TBaseConfig() = default;
    // False for a section without fields or whose "name" does not end in "Cfg".
    virtual bool Load(const std::shared_ptr<Vela::Variable>& section);

    // What every section name ends in.
    static inline const std::string kSectionSuffix = "Cfg";

    // The key of a section name: the name without its final "Cfg"; false when it has none.
    static bool SectionKey(const std::string& name, std::string& key);

    std::string mName;
};
