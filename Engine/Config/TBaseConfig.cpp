/*
 * Checks that a section is a record of fields named with the "Cfg" suffix, and takes the section's
 * key from that name.
 */
#include "Engine/Config/TBaseConfig.h"

#include "Base/Log.h"
#include "Scene/Variable.h"

bool TBaseConfig::Load(const std::shared_ptr<Vela::Variable>& section)
{
    if (!section || !section->mFields) {
        LOG_WARNING("Configuration section is not a record of fields");
        return false;
    }
    std::string name;
    section->GetString("name", name, "");
    if (!SectionKey(name, mName)) {
        LOG_WARNING("Configuration section \"%s\" does not end in \"Cfg\"", name.c_str());
        return false;
    }
    return true;
}

bool TBaseConfig::SectionKey(const std::string& name, std::string& key)
{
    // A name shorter than "Cfg" fails here, before the subtraction below could wrap; "Cfg" itself
    // passes and gives an empty key.
    if (name.size() < kSectionSuffix.size() ||
        name.compare(name.size() - kSectionSuffix.size(), kSectionSuffix.size(), kSectionSuffix) != 0)
        return false;
    key = name.substr(0, name.size() - kSectionSuffix.size());
    return true;
}
