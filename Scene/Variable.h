// A scene variable: a plain value ("var") or a record of named fields
// ("struct"), read as bool, int, float or text with a default. Field names
// compare byte for byte. The getters return whether the field exists; a field
// that exists but does not parse gives the default and true.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Vela {

struct sNamedSubVar {
    std::string name;
    std::string value;
};

class Variable {
public:
    using FieldList = std::vector<sNamedSubVar>;

    Variable() = default;
    virtual ~Variable() = default;

    // A copy with its own field list.
    std::shared_ptr<Variable> Clone() const;

    bool GetBool(const std::string& field, bool& out, bool defaultValue) const;
    bool GetInt(const std::string& field, int& out, int defaultValue) const;
    bool GetFloat(const std::string& field, float& out, float defaultValue) const;
    bool GetString(const std::string& field, std::string& out, const std::string& defaultValue) const;

    std::string mValue;
    // Present for records only.
    std::shared_ptr<FieldList> mFields;

private:
    const sNamedSubVar* FindField(const std::string& name) const;
};

} // namespace Vela
