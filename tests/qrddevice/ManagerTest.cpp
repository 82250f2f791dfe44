#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <string>

#include "LogLines.h"
#include "LoopPeers.h"
#include "ScriptedPeer.h"
#include "ScriptedV.h"
#include "api/DataActiveUpdateManager.h"
#include "support/RunningService.h"
#include "transport/DeviceChainIOTCP.h"
#include "transport/DeviceDiscovery.h"
#include "transport/DeviceManager.h"
#include "transport/DeviceSetIO.h"

namespace {

constexpr uint8_t kModel = 0x27;
constexpr uint32_t kType = 0x20027;

unsigned int addressOf(const char* text) {
    in_addr a{};
    ::inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// The manager is one per process: each case points its ports at its own peers and leaves no set.
class ManagerCase : public ::testing::Test {
  protected:
    void point(uint16_t discoveryPort, uint16_t tcpPort) {
        ::setenv("QRD_DISCOVERY_UDP_PORT", std::to_string(discoveryPort).c_str(), 1);
        ::setenv("QRD_PROCESSOR_TCP_PORT", std::to_string(tcpPort).c_str(), 1);
    }
    void SetUp() override {
        manager->SetUseLoopbackIP(true);
        manager->SetDetectStrategy(DETECT_USB_THEN_NET);
    }
    void TearDown() override {
        manager->SetDetectStrategy(DETECT_USB_THEN_NET);
        manager->DisconnectWithProcessors();
        manager->SetEnableStarNet(false);
        manager->SetUseLoopbackIP(false);
    }
    CDeviceManager* manager = CDeviceManager::getInstance();
};

}  // namespace

// Two star-net V processors of one type are one set of type 18 holding both links; a send to every
// device answers per link address, and an address listed twice is one exchange.
TEST_F(ManagerCase, StarNetProcessorsShareOneSetAndAnswerPerLink) {
    ScriptedVProcessors processors(kModel);
    ProbeAnswerer answerer(true, {"127.0.0.1", "127.0.0.2"});
    point(answerer.port, processors.port);
    manager->SetEnableStarNet(true);
    EXPECT_EQ(manager->DiscoveryProcessors(nullptr), discovery::kUsbFailed) << "the USB search found nothing";
    CDeviceSet* set = manager->GetCurDeviceSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetPrcSetCnntType(), static_cast<uint32_t>(CNNT_TCP_STAR));
    EXPECT_EQ(set->GetPrcType(), kType);
    SDeviceSetInfo infos[4]{};
    EXPECT_EQ(manager->GetAllDeviceSetsInfo(infos, 4), 1);
    EXPECT_EQ(infos[0].ipCount, 2);
    EXPECT_EQ(infos[0].ipAddr, 0u) << "a set of two addresses shows none";
    // The full detection asks every processor over its own link; their ids are the link addresses.
    EXPECT_EQ(QRDSearchAllDevice(), 0u);
    EXPECT_EQ(QRDGetDeviceCounts(), 2);
    EXPECT_EQ(QRDGetDeviceIsNetConnected(), 0) << "a star-net set is not a direct connection";
    int all[QRD_MAX_DEVICE_SETS] = {-1};
    EXPECT_EQ(QRDGetAllDeviceIp(all), 1);
    EXPECT_EQ(all[0], 0) << "a set of two addresses reports none";
    EXPECT_EQ(QRDGetDeviceClass(nullptr), 0xE0830000u);
    EXPECT_EQ(QRDDiscoveryProcessors(), 0xE0830240u) << "the links are healthy: no rediscovery";

    SSendRequest save;
    save.op = 0x0050;
    std::vector<SReturnInfo> results;
    ASSERT_EQ(set->GetDeviceSetIO()->SendData({0xFFFFFFFF}, save, results), 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].address, addressOf("127.0.0.1"));
    EXPECT_EQ(results[1].address, addressOf("127.0.0.2"));
    EXPECT_EQ(results[0].result, 0u);
    EXPECT_EQ(results[1].result, 0u);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] {
        auto c = processors.commands("127.0.0.2");
        return std::count(c.begin(), c.end(), 0x0050) == 1;
    }));

    results.clear();
    const unsigned int second = addressOf("127.0.0.2");
    ASSERT_EQ(set->GetDeviceSetIO()->SendData({second, second}, save, results), 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].address, second);
    EXPECT_EQ(results[1].address, second);
    ASSERT_TRUE(ScriptedPeer::waitFor([&] {
        auto c = processors.commands("127.0.0.2");
        return std::count(c.begin(), c.end(), 0x0050) == 2;
    }));
    auto c = processors.commands("127.0.0.2");
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x0050), 2) << "one exchange for the address listed twice";
}

// With the star-net switch off each processor is a set of its own, ordered by address.
TEST_F(ManagerCase, ChainProcessorsAreOneSetEachInAddressOrder) {
    ScriptedVProcessors processors(kModel);
    ProbeAnswerer answerer(true, {"127.0.0.2", "127.0.0.1"});
    point(answerer.port, processors.port);
    manager->DiscoveryProcessors(nullptr);
    SDeviceSetInfo infos[4]{};
    ASSERT_EQ(manager->GetAllDeviceSetsInfo(infos, 4), 2);
    EXPECT_EQ(infos[0].cnntType, static_cast<uint32_t>(CNNT_TCP));
    EXPECT_EQ(infos[0].ipAddr, addressOf("127.0.0.1"));
    EXPECT_EQ(infos[1].ipAddr, addressOf("127.0.0.2"));
    unsigned int current = 0;
    EXPECT_EQ(manager->GetCurDeviceIP(current), 0u);
    EXPECT_EQ(current, addressOf("127.0.0.1"));
    EXPECT_EQ(manager->ChangeCurDeviceSet(addressOf("127.0.0.2")), 0u);
    EXPECT_EQ(manager->GetCurDeviceIP(current), 0u);
    EXPECT_EQ(current, addressOf("127.0.0.2"));
    EXPECT_EQ(manager->ChangeCurDeviceSet(0), manager::kZeroAddress);
    EXPECT_EQ(manager->ChangeCurDeviceSet(addressOf("127.0.0.9")), manager::kNoSetForAddress);
    EXPECT_EQ(manager->ChangeCurDeviceSetByIndex(-1), manager::kBadSetIndex);
    EXPECT_EQ(manager->ChangeCurDeviceSetByIndex(2), manager::kBadSetIndex);
    // A second run finds the same devices over the links it already holds.
    manager->DiscoveryProcessors(nullptr);
    EXPECT_EQ(manager->GetAllDeviceSetsInfo(nullptr, 0), 2);
    auto first = processors.commands("127.0.0.1");
    EXPECT_EQ(std::count(first.begin(), first.end(), 0x0001), 2) << "two detects over one link";
}

// One probe answered twice from one address is a conflict: no set for it, the address reported.
TEST_F(ManagerCase, AnAddressAnsweringOneProbeTwiceIsAConflict) {
    ScriptedVProcessors processors(kModel);
    ProbeAnswerer answerer(true, {"127.0.0.1"}, 2);
    point(answerer.port, processors.port);
    EXPECT_EQ(manager->DiscoveryProcessors(nullptr), manager::kSameAddress);
    EXPECT_TRUE(manager->IsSameIPAddrExist());
    EXPECT_EQ(manager->GetAllDeviceSetsInfo(nullptr, 0), 0);
}

// The reply analysis over a table of datagrams.
TEST(DiscoveryReplies, OnlyWellFormedRepliesOfWantedKindsAddDevices) {
    CDeviceManager::getInstance()->SetTargetDevice(1);
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;
        bool added;
        uint32_t cnntType;
        uint32_t prcClass;
    };
    std::vector<uint8_t> v(47, 0);
    v[0] = 0xEA;
    v[4] = 1;
    v[21] = 1;
    v[22] = 2;
    std::vector<uint8_t> shortReply(v.begin(), v.begin() + 13);
    std::vector<uint8_t> tooShort(v.begin(), v.begin() + 12);
    std::vector<uint8_t> wrongMark = v;
    wrongMark[0] = 0xEB;
    std::vector<uint8_t> wrongVersion = v;
    wrongVersion[4] = 2;
    std::vector<uint8_t> playBox = v;
    playBox[22] = 1;
    const Case cases[] = {
        {"V over TCP", v, true, CNNT_TCP, PRC_CLASS_V},
        {"13 bytes: bytes 21 and 22 read as 0", shortReply, true, CNNT_UDP, 0},
        {"12 bytes", tooShort, false, 0, 0},
        {"not 0xEA", wrongMark, false, 0, 0},
        {"byte 4 not 1", wrongVersion, false, 0, 0},
        {"player box without target bit 1", playBox, false, 0, 0},
    };
    for (const auto& c : cases) {
        CDeviceDiscovery d;
        d.BeginProbe();
        EXPECT_EQ(
            d.AnalysisData(c.reply.data(), static_cast<int>(c.reply.size()), addressOf("10.0.0.7"), false),
            c.added)
            << c.what;
        ASSERT_EQ(d.records().size(), c.added ? 1u : 0u) << c.what;
        if (c.added) {
            EXPECT_EQ(d.records()[0]->eCnntType, c.cnntType) << c.what;
            EXPECT_EQ(d.records()[0]->ePrcClass, c.prcClass) << c.what;
        }
    }
    // The same device heard through a second probe is no conflict; twice in one probe is.
    CDeviceDiscovery d;
    d.BeginProbe();
    d.AnalysisData(v.data(), 47, addressOf("10.0.0.7"), false);
    d.BeginProbe();
    d.AnalysisData(v.data(), 47, addressOf("10.0.0.7"), false);
    std::vector<unsigned int> repeated;
    EXPECT_FALSE(d.GetRepeatIP(repeated));
    EXPECT_EQ(d.records().size(), 1u);
    d.AnalysisData(v.data(), 47, addressOf("10.0.0.7"), false);
    EXPECT_TRUE(d.GetRepeatIP(repeated));
    EXPECT_EQ(d.records().size(), 0u);
    d.AnalysisData(v.data(), 47, addressOf("10.0.0.7"), false);
    EXPECT_EQ(d.records().size(), 0u) << "a third answer is ignored";
}

// A chain whose first link is closed sent nothing: that is a failure, not a merged success.
TEST(NetTransport, ClosedFirstLinkIsAFailure) {
    const uint16_t closedPort = servicetest::freePort(SOCK_STREAM);
    CDeviceChainIOTCP link(PRC_CLASS_V, ScriptedPeer::address(), closedPort);
    ASSERT_FALSE(link.IsOpen());
    SCreateSetInfo info;
    info.pChainIO = &link;
    CDeviceSetIONet io(info, &link);
    SSendRequest save;
    save.op = 0x0050;
    std::vector<SReturnInfo> results;
    ASSERT_EQ(io.SendData({0}, save, results), 1);
    EXPECT_EQ(results[0].result, setio::kFirstLinkClosed);
    EXPECT_EQ(io.SendData(0xFFFF, save), setio::kFirstLinkClosed);
}

// A set with no packer refuses a send to every device instead of reading a missing result.
TEST(NetTransport, SendToEveryDeviceWithoutResultReturnsTheRefusal) {
    SCreateSetInfo info;
    info.prcClass = 8;
    CDeviceSetIONet io(info, nullptr);
    SSendRequest save;
    EXPECT_EQ(io.SendData(0xFFFFFFFF, save), setio::kNoPacker);
}

TEST(ManagerSettings, FixedAnswers) {
    CDeviceManager* m = CDeviceManager::getInstance();
    SSDKVersionInfo v{};
    EXPECT_EQ(m->GetSDKVersion(v), 0u);
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 1);
    EXPECT_EQ(v.build, 53685);
    EXPECT_EQ(m->SetAndroidDataPath(std::string(1023, 'a').c_str()), 0u);
    EXPECT_EQ(m->SetAndroidDataPath(std::string(1024, 'a').c_str()), manager::kPathTooLong);
    const std::pair<uint32_t, uint32_t> classes[] = {{119, PRC_CLASS_S},     {0x20011, PRC_CLASS_Z},
                                                     {0x200CD, PRC_CLASS_V}, {5, PRC_CLASS_Z},
                                                     {0x20027, PRC_CLASS_V}, {18, PRC_CLASS_S}};
    for (auto [type, cls] : classes) {
        EXPECT_EQ(CDeviceManager::GetPrcClassByType(type), cls) << std::hex << type;
    }
    m->SetTargetDevice(9);
    EXPECT_EQ(m->GetTargetDevice(), 1);
    m->SetTargetDevice(2);
    EXPECT_EQ(m->GetTargetDevice(), 2);
    m->SetTargetDevice(1);
}

namespace {
std::atomic<int> g_first{0};
std::atomic<int> g_second{0};
void first(SDataActiveUpdateMessage) {
    ++g_first;
}
void second(SDataActiveUpdateMessage m) {
    g_second += static_cast<int>(m.deviceId);
}
}  // namespace

// One callback at a time: a second registration replaces the first; messages without one are dropped.
TEST(UpdateWorker, DeliversToTheRegisteredCallbackOnly) {
    auto* worker = CDataActiveUpdateManager::getInstance();
    SDataActiveUpdateMessage m{};
    m.deviceId = 5;
    worker->RegisterCallback(first);
    worker->PushUpdate(m, {});
    ASSERT_TRUE(ScriptedPeer::waitFor([] { return g_first == 1; }));
    worker->RegisterCallback(second);
    worker->PushUpdate(m, {0x0102});
    ASSERT_TRUE(ScriptedPeer::waitFor([] { return g_second == 5; }));
    LogLines log;
    worker->UnregisterCallback();
    worker->PushUpdate(m, {});
    ASSERT_TRUE(
        ScriptedPeer::waitFor([&] { return log.has("The data active update callback is not set."); }));
    worker->RegisterCallback(second);
    worker->PushUpdate(m, {});
    ASSERT_TRUE(ScriptedPeer::waitFor([] { return g_second == 10; }));
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 10) << "the message pushed while none was registered was dropped";
    worker->UnregisterCallback();
    EXPECT_EQ(CDataActiveUpdateManager::GetBlockNumberString({}), "");
    EXPECT_EQ(CDataActiveUpdateManager::GetBlockNumberString({0x0102, 0x00f0}), "0x0102,0x00f0");
}

// The search of given addresses: no pairs makes no worker and returns at once; a listed processor
// becomes a set.
TEST_F(ManagerCase, AddressListSearchBuildsSetsFromItsWorkers) {
    ScriptedVProcessors processors(kModel);
    {
        // The conflict list is the last full search's: a quiet one clears it.
        ProbeAnswerer quiet(false);
        point(quiet.port, processors.port);
        manager->DiscoveryProcessors(nullptr);
    }
    ProbeAnswerer answerer(true, {"127.0.0.1"});
    point(answerer.port, processors.port);
    EXPECT_EQ(manager->SpecialDiscoveryProcessors(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(manager->GetAllDeviceSetsInfo(nullptr, 0), 0);
    const unsigned int addresses[] = {addressOf("127.0.0.1")};
    const int ports[] = {answerer.port};
    EXPECT_EQ(manager->SpecialDiscoveryProcessors(addresses, ports, 1), 0u);
    SDeviceSetInfo infos[2]{};
    ASSERT_EQ(manager->GetAllDeviceSetsInfo(infos, 2), 1);
    EXPECT_EQ(infos[0].prcType, kType);
    EXPECT_EQ(infos[0].ipAddr, addressOf("127.0.0.1"));
    unsigned int same[4] = {0};
    int count = -1;
    manager->GetSameIPAddr(same, &count, 4);
    EXPECT_EQ(count, 0);
}

// The V device operations reach the processor as their commands, with the record's switch as payload.
TEST_F(ManagerCase, DeviceOperationsSendTheirCommands) {
    ScriptedVProcessors processors(kModel);
    ProbeAnswerer answerer(true, {"127.0.0.1"});
    point(answerer.port, processors.port);
    ASSERT_EQ(QRDSearchAllDevice(), 0u);
    ASSERT_EQ(QRDGetDeviceCounts(), 1);
    unsigned int ids[] = {0};
    SVCleanDisk clean{7};
    SVSwitchDeviceWorkingMode mode{0, 2};
    SVSetSNMPSwitch snmp{0, 1};
    SVLayoutFromPrcParam layout{};
    layout.realMapping = true;
    SVSetPlugInBoot plug{0, true};
    EXPECT_EQ(QRDProcessorVCleanDisk(0, clean), 0u);
    EXPECT_EQ(QRDProcessorVSwitchDeviceWorkingMode(0, mode), 0u);
    EXPECT_EQ(QRDProcessorVSetSNMPSwitch(0, &snmp), 0u);
    EXPECT_EQ(QRDProcessorVSetLayoutFromProcessor(ids, 1, layout), 0u);
    EXPECT_EQ(QRDProcessorVSetPlugInBoot(0, plug), 0u);
    EXPECT_EQ(QRDProcessorVSaveSettings(ids, 1), 0u);
    EXPECT_EQ(QRDProcessorVSetPlugInBoot(3, plug), 0xE0830240u) << "no processor 3 in the set";
    struct Expected {
        uint16_t command;
        uint8_t sub;
        int payload;  // first payload byte, -1 for none
        uint16_t headerWord;
    };
    const Expected expected[] = {{0x00A5, 1, 0, 7}, {0x0068, 1, 2, 0}, {0x006D, 0, 1, 0},
                                 {0x0054, 0, 1, 0}, {0x00A4, 3, 1, 0}, {0x0050, 0, -1, 0}};
    ASSERT_TRUE(ScriptedPeer::waitFor(
        [&] { return processors.frames("127.0.0.1").size() >= 2 + std::size(expected); }));
    auto frames = processors.frames("127.0.0.1");
    frames.erase(frames.begin(), frames.begin() + 2);  // the discovery and full detects
    ASSERT_EQ(frames.size(), std::size(expected));
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        ASSERT_GE(f.size(), 16u);
        EXPECT_EQ(bytes::getLE16(f.data()), expected[i].command) << i;
        EXPECT_EQ(f[2], expected[i].sub) << i;
        EXPECT_EQ(bytes::getLE16(f.data() + 14), expected[i].headerWord) << i;
        if (expected[i].payload >= 0) {
            ASSERT_EQ(f.size(), 17u) << i;
            EXPECT_EQ(f[16], expected[i].payload) << i;
        }
    }
}

// A simulated V processor is a set of its own that answers without hardware.
TEST_F(ManagerCase, SimulatedProcessorAnswersWithoutHardware) {
    ProbeAnswerer quiet(false);
    point(quiet.port, servicetest::freePort(SOCK_STREAM));
    manager->DiscoveryProcessors(nullptr);
    SMAPrcInfo info;
    info.prcClass = PRC_CLASS_V;
    info.prcType = kType;
    info.deviceId = 0;
    manager->CreateSimuDevice(&info, false);
    ASSERT_EQ(manager->ChangeCurDeviceSetByIndex(0), 0u);
    EXPECT_EQ(QRDGetDeviceCounts(), 1);
    EXPECT_EQ(QRDGetDeviceIsNetConnected(), 0);
    unsigned int ids[] = {0};
    EXPECT_EQ(QRDProcessorVSaveSettings(ids, 1), 0u) << "nothing is sent for a simulated set";
    unsigned int type = 0;
    EXPECT_EQ(QRDGetDeviceType(&type), 0u);
    EXPECT_EQ(type, kType);
    info.deviceId = 40;
    manager->CreateSimuDevice(&info, false);
    EXPECT_EQ(manager->GetAllDeviceSetsInfo(nullptr, 0), 2);
}

// A reachable processor counts only when its type is one the host supports.
TEST_F(ManagerCase, SupportedProcessorIsReachable) {
    ScriptedVProcessors processors(kModel);
    ProbeAnswerer answerer(true, {"127.0.0.1"});
    point(answerer.port, processors.port);
    manager->SetSupportedAndWithoutSupportTypes({}, {0x20022});
    EXPECT_FALSE(manager->IsExistSupportPrcConnect());
    manager->SetSupportedAndWithoutSupportTypes({}, {kType});
    EXPECT_TRUE(manager->IsExistSupportPrcConnect());
    manager->SetDetectStrategy(DETECT_MANUAL);
    EXPECT_FALSE(manager->IsExistSupportPrcConnect());
    manager->SetSupportedAndWithoutSupportTypes({}, {});
}

// The full detection of a chain asks position after position until one reports itself last.
TEST_F(ManagerCase, CascadeProbeStopsAtTheLastDevice) {
    ScriptedVProcessors processors(kModel, 3);
    ProbeAnswerer answerer(true, {"127.0.0.1"});
    point(answerer.port, processors.port);
    EXPECT_EQ(QRDSearchAllDevice(), 0u);
    EXPECT_EQ(QRDGetDeviceCounts(), 3);
    auto frames = processors.frames("127.0.0.1");
    std::vector<uint16_t> asked;
    for (const auto& f : frames) {
        if (bytes::getLE16(f.data()) == 0x0001) {
            asked.push_back(bytes::getLE16(f.data() + 7));
        }
    }
    EXPECT_EQ(asked, (std::vector<uint16_t>{0, 0, 1, 2})) << "discovery's detect, then positions 0 to 2";
}
