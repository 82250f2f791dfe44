#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/factory/CObjectFactory.h"
#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "hostlink/HostFrameBuilder.h"

namespace Obsolete {
class CHostToArmFrame001100;
}

namespace {

// Every device command of group 00 with a handler of its own.
const std::vector<std::string> kWithBehaviour = {
    "000301", "000302", "000801", "000802", "000803", "000804", "001000", "001100", "001200",
    "001300", "001400", "001500", "001600", "001900", "001c01", "001c02", "001c03", "001c0b",
    "001c0c", "001c13", "001c14", "001e01", "001e02", "001e03", "004100", "004101", "005100",
    "005200", "005600", "005700", "005800", "005b00", "005900", "005a00", "005e01", "005f01",
    "005f05", "005f02", "005f03", "005f04", "005f06", "005f07", "006200", "006500", "006602",
    "006603", "006b01", "006b02", "008200", "999900", "009e01", "009e02", "009e03", "009e04",
    "009e05", "009e06", "009e07", "00a101", "00a104", "00cb00", "00cd00", "00eb00", "00ca01"};
const std::vector<std::string> kEmpty = {
    "000600", "000700", "001501", "001502", "001503", "001504", "001505", "001506", "001507",
    "001508", "001509", "00150a", "001a00", "001f00", "004000", "004200", "004300", "004c01",
    "004c02", "004d00", "005000", "005300", "005400", "005500", "005c00", "005d00", "005e00",
    "006000", "006100", "006601", "006604", "006605", "006606", "008000", "008101", "008102",
    "008103", "008104", "008105", "008106", "008107", "008108", "008109", "00810a", "00810b",
    "00810c", "008140", "008201", "008405", "008406", "008407", "009f00", "00a000", "00a103",
    "00a201", "00a202", "00a203", "00a204", "00a300", "00a901", "00a902", "00ee00"};

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

HostFrame frameFor(const std::string& code, std::vector<uint8_t> payload) {
    HostFrame f;
    f.command = static_cast<uint16_t>(std::stoul(code.substr(0, 4), nullptr, 16));
    f.command = static_cast<uint16_t>((f.command >> 8) | (f.command << 8));
    f.sub = static_cast<uint8_t>(std::stoul(code.substr(4, 2), nullptr, 16));
    f.flags = 0x04;  // answer wanted
    f.payload = std::move(payload);
    return f;
}

}  // namespace

TEST(DeviceCommandRegistry, EveryGroup00HandlerResolvesByItsLowerCaseName) {
    ASSERT_EQ(kWithBehaviour.size() + kEmpty.size(), 125u);
    for (const auto* list : {&kWithBehaviour, &kEmpty}) {
        for (const std::string& code : *list) {
            const std::string name = "CHostToArmFrame" + code;
            auto handler = CObjectFactory::createSharedPtrObject<CHostToArmFrame00>(name);
            ASSERT_TRUE(handler) << name;
            EXPECT_EQ(handler->getClassName(), name);
            if (upper(code) != code) {
                EXPECT_EQ(CObjectFactory::CreateObject("CHostToArmFrame" + upper(code)), nullptr) << name;
            }
        }
    }
    auto obsolete = CObjectFactory::createSharedPtrObject<CHostToArmFrame00>("CHostToArmFrame001100");
    ASSERT_TRUE(obsolete);
    EXPECT_NE(std::string(typeid(*obsolete).name()).find("Obsolete"), std::string::npos);
}

TEST(DeviceCommandRegistry, EmptyHandlersAnswerNothingEvenWhenAnAnswerIsAsked) {
    for (const std::string& code : kEmpty) {
        auto handler = CObjectFactory::createSharedPtrObject<CHostToArmFrame00>("CHostToArmFrame" + code);
        ASSERT_TRUE(handler) << code;
        handler->setFrameWrapper(frameFor(code, std::vector<uint8_t>(8, 0x5A)).wrapper());
        ASSERT_TRUE(handler->isAddressed());
        EXPECT_TRUE(handler->process().empty()) << code;
    }
}
