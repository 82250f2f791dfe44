#include "core/vprotocal/hta_frame/DeviceLoginRecord.h"

#include <spdlog/spdlog.h>

SDeviceLoginRecord CLoginRecordCommand::readLoginRecord() const {
    auto record = SDeviceLoginRecord::read(getDataCopiedVector(SDeviceLoginRecord::kSize, 0));
    spdlog::info("{}: account {}", getClassName(), record.account);
    return record;
}
