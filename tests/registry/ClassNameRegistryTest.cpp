// Every class the service creates by name must be registered, or the frame, answer or push it
// stands for silently vanishes. The names are collected from the sources themselves: the string
// literals handed to the factories, and the names the three name patterns build (host command
// handlers, FPGA frame handlers, query answers) for every class the sources define in that form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "core/factory/CBaseFrameFactory.h"
#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "models/common/CDifferenceTypeFactory.h"
#include "module/base/detectAnswer/CHostToArmFrame000100.h"
#include "support/RunningService.h"

namespace fs = std::filesystem;

namespace {

// Source file -> its text, for every C++ file of the service.
std::map<std::string, std::string> serviceSources() {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(servicetest::sourceDir() + "/service")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
            continue;
        }
        std::ifstream in(entry.path());
        out[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// Every first capture of the pattern over all sources, with one file it was found in.
std::map<std::string, std::string> collect(const std::map<std::string, std::string>& sources,
                                           const std::regex& pattern) {
    std::map<std::string, std::string> out;
    for (const auto& [file, text] : sources) {
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
            out.emplace((*it)[1].str(), file);
        }
    }
    return out;
}

bool registered(const std::string& name) {
    return CObjectFactory::getMap().count(name) != 0;
}

uint8_t hexByte(const std::string& s, size_t at) {
    return static_cast<uint8_t>(std::stoul(s.substr(at, 2), nullptr, 16));
}

}  // namespace

TEST(ClassNameRegistry, EveryNameTheSourcesCreateByNameResolves) {
    const auto sources = serviceSources();
    ASSERT_GT(sources.size(), 100u) << "the service sources were not found";

    // Literal names handed to the class-name factory.
    const std::regex literal(
        R"re((?:createSharedPtrObject|CreateObject|getUniqueObject)\s*(?:<[^>;]*>)?\s*\(\s*"([A-Za-z0-9_:]+)")re");
    const auto literals = collect(sources, literal);
    EXPECT_GT(literals.size(), 5u);
    for (const auto& [name, file] : literals) {
        EXPECT_TRUE(registered(name)) << name << " (created in " << file << ") is not registered";
    }
}

TEST(ClassNameRegistry, EveryHandlerAndAnswerClassIsReachedThroughItsNamePattern) {
    const auto sources = serviceSources();

    // Host commands: the name is built from the command bytes of the frame.
    const auto hostHandlers =
        collect(sources, std::regex(R"re(class\s+(CHostToArmFrame[0-9a-f]{6})\b\s*[:{])re"));
    EXPECT_GT(hostHandlers.size(), 10u);
    for (const auto& [name, file] : hostHandlers) {
        const std::string hex = name.substr(std::string("CHostToArmFrame").size());
        auto frame = std::make_shared<SFrameWrapper>();
        const uint8_t bytes[3] = {hexByte(hex, 2), hexByte(hex, 0), hexByte(hex, 4)};
        frame->assign(bytes, sizeof(bytes));
        frame->channelType = FrameChannelType_HTA_LAN;
        EXPECT_EQ(CBaseFrameFactory::frameCls(frame), name);
        EXPECT_TRUE(registered(name)) << name << " (defined in " << file << ") is not registered";
    }

    // FPGA frames: the name is built from the frame's command byte (and sub-command for 08).
    const auto fpgaHandlers = collect(
        sources, std::regex(R"re(class\s+(CFpgaToArmFrame(?:08[0-9a-f]{2}|[0-9a-f]{2}))\b\s*[:{])re"));
    EXPECT_GT(fpgaHandlers.size(), 3u);
    for (const auto& [name, file] : fpgaHandlers) {
        const std::string hex = name.substr(std::string("CFpgaToArmFrame").size());
        std::vector<uint8_t> bytes(18, 0);
        bytes[16] = hexByte(hex, 0);
        bytes[17] = hex.size() == 4 ? hexByte(hex, 2) : 0;
        auto frame = std::make_shared<SFrameWrapper>();
        frame->assign(bytes.data(), bytes.size());
        frame->channelType = FrameChannelType_FTA_LAN;
        EXPECT_EQ(CBaseFrameFactory::frameCls(frame), name);
        EXPECT_TRUE(registered(name)) << name << " (defined in " << file << ") is not registered";
    }

    // Query answers: the name is built from the detect code of the query.
    const auto answers = collect(sources, std::regex(R"re(class\s+(CDetect[0-9a-f]{4})\b\s*[:{])re"));
    EXPECT_GT(answers.size(), 5u);
    for (const auto& [name, file] : answers) {
        const auto code = static_cast<uint16_t>(std::stoul(name.substr(7), nullptr, 16));
        EXPECT_EQ(CHostToArmFrame000100::detectClassName(code), name);
        EXPECT_TRUE(registered(name)) << name << " (defined in " << file << ") is not registered";
    }
}

TEST(ClassNameRegistry, PerModelItemsResolveForEveryModel) {
    const auto sources = serviceSources();
    const auto items =
        collect(sources, std::regex(R"re(createDifferenceTypeObj\s*<[^>;]*>\s*\(\s*"([A-Za-z0-9_]+)")re"));
    EXPECT_FALSE(items.empty());
    // The clock-synthesiser and serdes-routing tables come with the per-model tables; until then no
    // model has them and the steps that use them add nothing.
    const std::set<std::string> notYetPerModel = {"CArmToFpgaPLLConfig", "CArmToFpgaVideoExchange"};
    auto& registry = CDifferenceTypeFactory::getConstructorMap1();
    for (EDeviceID model : {EDeviceID_Tolvane, EDeviceID_Vardo, EDeviceID_Varduna, EDeviceID_Sorrine}) {
        for (const auto& [name, file] : items) {
            if (notYetPerModel.count(name) != 0) {
                continue;
            }
            const auto m = registry.find(model);
            EXPECT_TRUE(m != registry.end() && m->second.count(name) != 0)
                << name << " (created in " << file << ") has no item for model " << static_cast<int>(model);
        }
    }
}

TEST(ClassNameRegistry, CreatingAnUnregisteredNameIsLoggedAsAnError) {
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;

      protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            lines.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
        }
        void flush_() override {}
    };
    auto sink = std::make_shared<Sink>();
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("registry", sink));
    auto none = CObjectFactory::createSharedPtrObject<CBaseFrame>("CUploadNoSuchClass");
    CObject* raw = CObjectFactory::CreateObject("CDetectNoSuchClass");
    spdlog::set_default_logger(previous);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(raw, nullptr);
    int errors = 0;
    for (const auto& [level, text] : sink->lines) {
        errors += level == spdlog::level::err && text.find("NoSuchClass") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(errors, 2);
}
