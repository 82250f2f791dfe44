#pragma once

#include <cstdint>

// One on/off flag per kind of long operation; the host reads them as a 32-bit mask.
enum EDeviceWorkStatus : uint32_t {
    EDeviceWorkStatus_Startup = 1,
    EDeviceWorkStatus_Upgrade = 2,
    EDeviceWorkStatus_FileTransfer = 3,
    EDeviceWorkStatus_TextOsd = 5,
    EDeviceWorkStatus_FactoryReset = 6,
    EDeviceWorkStatus_ParamBackup = 10,
    EDeviceWorkStatus_SetEdid = 12,
    EDeviceWorkStatus_CameraSearch = 13,
    EDeviceWorkStatus_CameraVerify = 14,
    EDeviceWorkStatus_ParamBackup2 = 15,
    EDeviceWorkStatus_BackgroundImage = 16,
    EDeviceWorkStatus_OsdPictureImport = 17,
    EDeviceWorkStatus_OsdPictureLoad = 18,
    EDeviceWorkStatus_StationLogoImport = 20,
    EDeviceWorkStatus_StationLogo = 21,
    EDeviceWorkStatus_PairedPortSync = 28,
    EDeviceWorkStatus_EdidReadBack = 29,
    EDeviceWorkStatus_CameraBatchAdd = 30,
    EDeviceWorkStatus_PortCommand = 32,
};
