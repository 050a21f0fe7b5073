/*
 * Copies variables and reads record fields by linear search, parsing every typed getter through
 * one shared helper.
 */
#include "Scene/Variable.h"

#include "Base/Text/StringUtils.h"

namespace Vela {

std::shared_ptr<Variable> Variable::Clone() const
{
    // The field list goes into a new vector, so changing the copy's fields leaves the original's
    // alone.
    auto copy = std::make_shared<Variable>();
    copy->mValue = mValue;
    if (mFields)
        copy->mFields = std::make_shared<FieldList>(*mFields);
    return copy;
}

const sNamedSubVar* Variable::FindField(const std::string& name) const
{
    if (!mFields)
        return nullptr;
    // The first field with the name wins; a later duplicate is never read.
    for (const sNamedSubVar& field : *mFields)
        if (field.name == name)
            return &field;
    return nullptr;
}

namespace {
// Shared shape of the typed getters: default unless found and parsed.
template <typename T, typename Parse>
bool ReadField(const sNamedSubVar* field, T& out, const T& defaultValue, Parse parse)
{
    // Out takes the default first, so a missing field and a failed parse both leave it.
    out = defaultValue;
    if (!field)
        return false;
    T value{};
    if (parse(field->value, value))
        out = value;
    // True even after a failed parse: the result reports that the field exists, not that it
    // parsed.
    return true;
}
} // namespace

bool Variable::GetBool(const std::string& field, bool& out, bool defaultValue) const
{
    return ReadField(FindField(field), out, defaultValue,
                     [](const std::string& text, bool& value) { return StringToBool(text, value); });
}

bool Variable::GetInt(const std::string& field, int& out, int defaultValue) const
{
    return ReadField(FindField(field), out, defaultValue,
                     [](const std::string& text, int& value) { return StringToInt(text, value); });
}

bool Variable::GetFloat(const std::string& field, float& out, float defaultValue) const
{
    return ReadField(FindField(field), out, defaultValue,
                     [](const std::string& text, float& value) { return StringToFloat(text, value); });
}

bool Variable::GetString(const std::string& field, std::string& out, const std::string& defaultValue) const
{
    return ReadField(FindField(field), out, defaultValue, [](const std::string& text, std::string& value) {
        // Text always parses, so GetString gives the stored text whenever the field exists.
        value = text;
        return true;
    });
}

} // namespace Vela
