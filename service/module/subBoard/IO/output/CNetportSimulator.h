#pragma once

#include <cstdint>
#include <vector>

#include "module/subBoard/IO/output/COutputPortSimulator.h"

// Link information of a net port as the FPGA reports it.
struct SFobNetportOrNobInfoData {
    static constexpr uint8_t kFlagConnect = 0x01;
    static constexpr uint8_t kFlagBackUp = 0x02;

    uint8_t nextPortType = 0;
    uint8_t nextPortCnt = 0;
    uint8_t speed = 0;
    uint8_t flag = 0;
    uint8_t reserved = 0;
};

// A network port of a net-port or fibre sending card: one chain of receiving cards.
class CNetportSimulator : public COutputPortSimulator {
  public:
    using COutputPortSimulator::COutputPortSimulator;

    std::string name() override { return "CNetportSimulator"; }

    // Stores all five bytes; true when any of the first four differs from what was stored.
    bool SetPortInfo(const SFobNetportOrNobInfoData& info);
    // The record packed little-endian in the low five bytes (the flag byte in bits 24 to 31).
    uint64_t GetPortInfo() const;
    uint8_t GetPortSpeed() const override;
    // 1 when the port works as a backup port (bit 25 of the information word).
    uint8_t GetBackup() const;

    // The stored receiving-card layout record: two leading bytes, then the layout block.
    static constexpr size_t kComplexLayoutSize = 1288;
    static constexpr size_t kComplexLayoutBlockOffset = 2;
    static constexpr size_t kComplexLayoutBlockSize = 1280;
    std::vector<uint8_t> getComplexLayout() const;
    // Keeps the first kComplexLayoutSize bytes, filling a shorter record with zeros.
    void setComplexLayout(const std::vector<uint8_t>& record);

  private:
    SFobNetportOrNobInfoData m_info;
    std::vector<uint8_t> m_complexLayout = std::vector<uint8_t>(kComplexLayoutSize, 0);
};
