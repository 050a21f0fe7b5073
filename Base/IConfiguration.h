// The settings interface through which the framework reads and writes the global
// configuration profile. Keys are narrow texts; the store adds its section prefix.
#pragma once

#include <string>

namespace Vela {

class IConfiguration {
public:
    virtual ~IConfiguration() = default;
    virtual void Save() = 0;
    virtual bool GetString(const std::string& key, std::string& value, const std::string& defaultValue) = 0;
    virtual bool GetInt(const std::string& key, int& value, int defaultValue) = 0;
    virtual bool GetBool(const std::string& key, bool& value, bool defaultValue) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
};

} // namespace Vela
