// Scene variables: plain values and records of named fields read as bool,
// int, float and text with defaults, and how the variables section fills the
// scene's map and list.
#include "Scene/Scene.h"
#include "Scene/Variable.h"

#include <gtest/gtest.h>

using namespace Vela;

namespace {

std::shared_ptr<Scene> LoadVariables(const std::string& body)
{
    // The result of LoadFromMemory is not returned, so callers check IsLoaded or the variables
    // themselves.
    auto scene = Scene::Create();
    const std::string text = "<scene><root/><variables>" + body + "</variables></scene>";
    scene->LoadFromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), "vars.xml");
    return scene;
}

Variable Record(std::vector<sNamedSubVar> fields)
{
    // Makes a record variable by setting its field list directly, with no scene involved.
    Variable variable;
    variable.mFields = std::make_shared<Variable::FieldList>(std::move(fields));
    return variable;
}

TEST(SceneVariableTest, BoolFields)
{
    const Variable v = Record({{"t", "t"}, {"no", "no"}, {"empty", ""}, {"zero", "0"}, {"caps", "TRUE"}});
    struct Case {
        const char* field;
        bool fallback;
        bool found;
        bool value;
    } cases[] = {{"t", false, true, true},       {"no", true, true, true},     {"no", false, true, false},
                 {"empty", false, true, true},   {"zero", true, true, false},  {"caps", false, true, true},
                 {"absent", true, false, true},  {"T", false, false, false}};
    for (const auto& c : cases) {
        // out starts opposite to the expected value, so a call that left it untouched would fail.
        bool out = !c.value;
        EXPECT_EQ(v.GetBool(c.field, out, c.fallback), c.found) << c.field;
        EXPECT_EQ(out, c.value) << c.field;
    }
}

TEST(SceneVariableTest, NumberAndTextFields)
{
    const Variable v = Record({{"hex", "0x1F"}, {"lead", "12ab"}, {"word", "none"}, {"big", "99999999999"},
                               {"colour", "0xFF000000"}, {"f", "2.5"}, {"fbad", "1e39"}, {"s", "text"}});
    int i = 0;
    // "0x1F" is read as hex (31), and "12ab" keeps its leading digits (12). A word gives 0, while
    // a value too large for int gives the fallback, though the call still reports the field as
    // found.
    EXPECT_TRUE(v.GetInt("hex", i, -1));
    EXPECT_EQ(i, 31);
    EXPECT_TRUE(v.GetInt("lead", i, -1));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(v.GetInt("word", i, -1));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(v.GetInt("big", i, -1));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(v.GetInt("colour", i, 0));
    // 0xFF000000 comes back with its bit pattern intact in the int.
    EXPECT_EQ(static_cast<unsigned>(i), 0xFF000000u);
    EXPECT_FALSE(v.GetInt("absent", i, 7));
    EXPECT_EQ(i, 7);
    float f = 0.0f;
    EXPECT_TRUE(v.GetFloat("f", f, -1.0f));
    EXPECT_EQ(f, 2.5f);
    // 1e39 is beyond float range, so the fallback is stored while the field still counts as found.
    EXPECT_TRUE(v.GetFloat("fbad", f, -1.0f));
    EXPECT_EQ(f, -1.0f);
    std::string s;
    EXPECT_TRUE(v.GetString("s", s, "default"));
    EXPECT_EQ(s, "text");
    // Text lookups are case-sensitive as well: "S" is absent and gets the fallback.
    EXPECT_FALSE(v.GetString("S", s, "default"));
    EXPECT_EQ(s, "default");

    const Variable plain;
    EXPECT_FALSE(plain.GetString("anything", s, "d"));
}

TEST(SceneVariableTest, CloneOwnsItsFields)
{
    Variable v = Record({{"a", "1"}});
    v.mValue = "value";
    const auto copy = v.Clone();
    // Changing the original's field after cloning must not reach the copy, so the clone holds its
    // own field list.
    v.mFields->front().value = "2";
    int a = 0;
    copy->GetInt("a", a, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(copy->mValue, "value");
}

TEST(SceneVariableTest, SectionFillsMapAndList)
{
    // Two vars share the name 'speed': the map keeps the first while the list holds both, in
    // order. A var or struct without a name is left out of the list, and a var without a value
    // gets an empty one.
    const auto scene = LoadVariables("<var name='speed' value='3'/><var name='speed' value='4'/>"
                                     "<var value='nameless'/><var name='novalue'/>"
                                     "<struct name='PlayButton' b='1' A='L#KEY' text='L#' clip='_root.Play'/>"
                                     "<struct nameless='1'/>");
    ASSERT_TRUE(scene->IsLoaded()) << scene->GetLastError();
    ASSERT_EQ(scene->GetVariables().size(), 4u);
    EXPECT_EQ(scene->GetVariable("speed")->mValue, "3");
    EXPECT_EQ(scene->GetVariables()[1]->mValue, "4");
    EXPECT_EQ(scene->GetVariable("novalue")->mValue, "");
    const auto button = scene->GetVariable("PlayButton");
    ASSERT_TRUE(button && button->mFields);
    std::vector<std::string> names;
    for (const auto& field : *button->mFields)
        names.push_back(field.name);
    // Struct fields come sorted by byte order, so "A" precedes "b", and the name attribute is a
    // field too.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "clip", "name", "text"}));
    std::string value;
    EXPECT_TRUE(button->GetString("A", value, ""));
    // 'L#KEY' comes back as "KEY", while a bare 'L#' stays as written.
    EXPECT_EQ(value, "KEY");
    EXPECT_TRUE(button->GetString("text", value, ""));
    EXPECT_EQ(value, "L#");
    EXPECT_FALSE(button->GetString("Name", value, ""));
    EXPECT_TRUE(button->GetString("name", value, ""));
    EXPECT_EQ(value, "PlayButton");
}

} // namespace
