// Level pieces for the tests of the ward's staff, vehicles and rooms: a lift
// between two floors. The ward they run in is the FakeWard.
#pragma once

#include "Game/TInfirmaryDoctor.h"
#include "Game/TInfirmarySurgeryRoom.h"
#include "World/TElevator.h"
#include "tests/Support/WardTestSupport.h"

#include <string>

namespace TestSupport {

// A lift between two floors for characters of the given "Characters" clip:
// Landing0 (0, 500) on floor 0 and Landing1 (0, 300) on floor 1, joined by
// the shaft nodes of elevator shaft 00. The level sections it needs come
// from LiftSections.
inline std::string LiftScene(const std::string& characters)
{
    auto node = [](const std::string& name, int x, int y, const std::string& link1, const std::string& link2,
                   const std::string& id) {
        std::string xml = "<node name=\"" + name + "\" transx=\"" + std::to_string(x) + "\" transy=\"" +
                          std::to_string(y) + "\"" + (id.empty() ? "" : " id=\"" + id + "\"") + ">";
        for (const std::string& link : {link1, link2})
            if (!link.empty())
                xml += "<neighbour name=\"" + link + "\" weight=\"1\"/>";
        return xml + "</node>";
    };
    return "<clip name=\"Characters\">" + characters +
           "</clip><clip name=\"ElevatorShaft00\"><clip name=\"Floor00\" transx=\"50\" transy=\"500\"/>"
           "<clip name=\"Floor01\" transx=\"50\" transy=\"300\"/><clip name=\"Elevator\"><clip "
           "name=\"Slot0\"/></clip></clip><graph name=\"Walk\">" +
           node("Landing0", 0, 500, "S0", "", "") + node("S0", 50, 500, "Landing0", "S1", "ElevatorShaft00Floor00") +
           node("S1", 50, 300, "S0", "Landing1", "ElevatorShaft00Floor01") + node("Landing1", 0, 300, "S1", "", "") +
           "</graph>";
}

inline const char* LiftSections()
{
    return "<struct name=\"ElevatorShaft00\" Width=\"40\" Height=\"60\"/>";
}

} // namespace TestSupport
