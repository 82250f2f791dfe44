#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "boards/ChassisFixture.h"
#include "core/loop/CLibevent.h"
#include "module/og/COutputGroup.h"
#include "module/subBoard/CSubBoardFactory.h"
#include "module/subBoard/IO/output/CNetportOrFiberBoardSimulator.h"
#include "module/subBoard/IO/output/CNetportSimulator.h"
#include "module/subBoard/IO/output/CVideoOutputBoardSimulator.h"
#include "module/subBoard/backBoard/CBackBoardSimulator.h"
#include "module/toFpgaFrame/CArmToFpgaFrame.h"
#include "platform/emu/EmulatedFpga.h"
#include "runtime/common/CSingleton.h"

// Stand-in cards for the frame-builder tests: a net-port sending card and a video output card
// whose ports sit on the chips a test names, numbered on the board in the order given.
class StandInNetCard : public CNetportOrFiberBoardSimulator {
  public:
    static constexpr ESubBoardID kType = static_cast<ESubBoardID>(0x90);
    static constexpr EVideoPortType kRj45 = static_cast<EVideoPortType>(130);

    StandInNetCard(uint16_t slot, const std::vector<uint8_t>& portChips, ESubBoardID type = kType)
        : CNetportOrFiberBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
        uint8_t idx = 0;
        for (uint8_t chip : portChips) {
            auto* port =
                createPortSimulator<CNetportSimulator>(kRj45, SAllChipIdx(chip), SFpgaChipPort(idx), this);
            port->setPortIdxToBoard(idx++);
            ports.push_back(port);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}

    std::vector<CNetportSimulator*> ports;
};

class StandInVideoCard : public CVideoOutputBoardSimulator {
  public:
    static constexpr ESubBoardID kType = static_cast<ESubBoardID>(0xA1);
    static constexpr EVideoPortType kHdmi14 = static_cast<EVideoPortType>(161);

    StandInVideoCard(uint16_t slot, size_t portCount, ESubBoardID type = kType)
        : CVideoOutputBoardSimulator(slot, type, EBoardSET_Output, 1, nullptr) {
        SetBoardKey(slot, type, EBoardSET_Output, 1);
        for (uint8_t idx = 0; idx < portCount; ++idx) {
            auto* port = createPortSimulator<CVideoOutputPortSimulator>(kHdmi14, SAllChipIdx(0),
                                                                        SFpgaChipPort(idx), this);
            port->setPortIdxToBoard(idx);
            ports.push_back(port);
        }
    }
    SubBoardChangeFlags updateVideoInfo(const F2A::tagSBoardInfo&) override { return {}; }
    void updateAllPortIdx() override {}

    std::vector<CVideoOutputPortSimulator*> ports;
};

// The running device with the raw link of its output thread wired to the emulated FPGA.
struct FpgaFrameFixture : ChassisFixture {
    using Bytes = std::vector<uint8_t>;

    void SetUp() override {
        ChassisFixture::SetUp();
        platform::emu::EmulatedFpga::instance().clearRecords();
        CSingleton<CLibevent>::getInstance().setChannelWriter(
            FrameChannelType_ATF_LAN, [](const auto& frame) {
                platform::emu::EmulatedFpga::instance().rawSend(frame->data.get(), frame->bufferSize);
            });
    }
    void TearDown() override {
        // What a test queued leaves now, not in the next test.
        drainFrames();
        CSingleton<CLibevent>::getInstance().setChannelWriter(FrameChannelType_ATF_LAN, nullptr);
        ChassisFixture::TearDown();
    }

    CArmToFpgaFrame& builder() { return *helper->getArmToFpgaFrame(); }

    CBackBoardSimulator* addBackBoard() {
        return chassis->add(dynamic_cast<CBackBoardSimulator*>(CSubBoardFactory::createSubBoardObj(
            EDeviceID_Varduna, ::kBackBoardSlot, ESubBoardID_BackBoard, EBoardSET_None, 1, nullptr)));
    }
    // A group whose areas take the given ports of the given boards.
    std::shared_ptr<COutputGroup> makeGroup(uint8_t idx,
                                            const std::vector<std::pair<SBoard, uint8_t>>& ports) {
        auto group = chassis->groups.createOutputGroup(SScreenGroupId(idx));
        std::vector<tagSOGOutputPortArea> areas;
        for (const auto& p : ports) {
            tagSOGOutputPortArea area;
            area.board = p.first;
            area.portIdx = p.second;
            area.rect = {0, 0, 64, 32};
            area.valid = true;
            areas.push_back(area);
        }
        group->getOutputPort()->setOutputPortAreas(areas);
        return group;
    }

    static Bytes bytesOf(const std::shared_ptr<SFrameWrapper>& f) {
        return Bytes(f->data.get(), f->data.get() + f->bufferSize);
    }
    static std::vector<Bytes> bytesOf(const SFrameWrapperList& frames) {
        std::vector<Bytes> out;
        for (const auto& f : frames) {
            out.push_back(bytesOf(f));
        }
        return out;
    }
    // The ARM-to-FPGA frames of the raw link once at least `atLeast` arrived (the output thread
    // sends them; a loaded machine may take its time).
    static std::vector<Bytes> framesAtFpga(size_t atLeast) {
        std::vector<Bytes> out;
        for (int i = 0; i < 4000; ++i) {
            out = platform::emu::EmulatedFpga::instance().framesToFpga(platform::emu::FpgaLink::Raw);
            if (out.size() >= atLeast) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }
    // Every ARM-to-FPGA frame of the raw link since the records were cleared, once all frames
    // queued so far have left, so a test can also see that nothing was sent. The output thread
    // sends what is waiting for different boards side by side: a first marker frame shows that
    // the frames queued before it have been taken up, a second one that they have all left.
    static std::vector<Bytes> drainFrames() {
        awaitMarker();
        awaitMarker();
        std::vector<Bytes> out;
        for (auto& f : platform::emu::EmulatedFpga::instance().framesToFpga(platform::emu::FpgaLink::Raw)) {
            if (cmdOf(f) != kMarkerCmd) {
                out.push_back(std::move(f));
            }
        }
        return out;
    }
    static void awaitMarker() {
        static uint8_t counter = 0;
        const uint8_t mark = ++counter;
        CArmToFpgaFrame::sendSFrameWrapper(
            tagSA2FCmdDeal::make(kAnySlot, ESubBoardID_None, 0, 0, {kMarkerCmd, mark}), "testMarker");
        for (int i = 0; i < 4000; ++i) {
            auto all = platform::emu::EmulatedFpga::instance().framesToFpga(platform::emu::FpgaLink::Raw);
            if (std::any_of(all.begin(), all.end(),
                            [&](const Bytes& f) { return cmdOf(f) == kMarkerCmd && f[49] == mark; })) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static constexpr uint8_t kMarkerCmd = 0x7E;
    // Command byte of a raw-link frame.
    static uint8_t cmdOf(const Bytes& frame) { return frame.size() > 48 ? frame[48] : 0; }
    static std::vector<uint8_t> cmdsOf(const std::vector<Bytes>& frames) {
        std::vector<uint8_t> out;
        for (const auto& f : frames) {
            out.push_back(cmdOf(f));
        }
        return out;
    }
};
