#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "module/toFpgaFrame/CArmToFpgaFrame.h"

// Filling command records: the FPGA frame head that every frame starts with, and the defaults
// every builder gives a record.
namespace fpgaRecord {

constexpr size_t kMark = 0;
constexpr size_t kSlot = 1;
constexpr size_t kIntervalMs = 3;
constexpr size_t kGroupFlag = 4;
constexpr size_t kGroupIdx = 5;
constexpr size_t kBoardType = 6;
constexpr size_t kChipIdx = 7;
constexpr size_t kDataLen = 14;
constexpr size_t kCmd = 16;
constexpr uint8_t kMarkValue = 1;
constexpr uint8_t kDefaultIntervalMs = 1;
constexpr uint32_t kUsPerMs = 1000;

// A cleared record of `len` frame bytes for command `cmd`: mark 1, the pause in the head and the
// record, the data length of the head.
tagSA2FCmdDeal prepare(uint8_t cmd, size_t len, uint8_t intervalMs = kDefaultIntervalMs);
// Head and record slot and board type; the head's chip index (the record takes a chip index
// only for the boards with unshared bandwidth).
void target(tagSA2FCmdDeal& record, uint16_t slot, ESubBoardID type, uint8_t chipIdx);
// The output group the frame belongs to (none: flag and index 0).
void group(tagSA2FCmdDeal& record, const std::shared_ptr<COutputGroup>& og);
void group(tagSA2FCmdDeal& record, bool flag, uint8_t idx);
// New length of the frame bytes; the head's data length follows.
void resize(tagSA2FCmdDeal& record, size_t len);
// Builds the LAN wrapper and appends it; a record that does not fit is dropped (logged).
void append(SFrameWrapperList& out, const tagSA2FCmdDeal& record, const std::string& tag);
void appendAll(SFrameWrapperList& out, SFrameWrapperList more);
uint8_t groupIdx(const std::shared_ptr<COutputGroup>& og);

}  // namespace fpgaRecord
