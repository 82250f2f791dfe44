#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "runtime/services/CUsbDriveMonitorService.h"

class CBasicData;

// The device's USB-disk manager: which USB port holds a stick and what the storage daemon made of
// its partitions, as the USB drive monitor reports them. The partition details (label, UUID,
// file system, mount path) and the host push of the disk state come with the backup subsystem;
// until then the port state goes to the basic data and the partition states are kept.
class CUDiskMng : public std::enable_shared_from_this<CUDiskMng> {
  public:
    explicit CUDiskMng(CBasicData* basic) : m_basic(basic) {}

    // Hands the monitor our event handler; called by the main loop before it releases the
    // monitor, so no insertion seen by the monitor is missed. The handler holds this manager only
    // weakly: the monitor may outlive it.
    void startUDiskDetect();
    void HandleUsbEvent(const service::SUsbEvent& event);

    // The last state reported for a partition of a port (PartitionNoState when none).
    uint8_t partitionState(service::EUsbPortId port, uint8_t partition) const;

  private:
    CBasicData* m_basic;
    mutable std::mutex m_mutex;
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> m_partitions;
};
