#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/base/CProcessBase.h"
#include "module/base/simulator/CBasicData.h"

// The long part of a factory reset, on the worker pool: progress to the host, the web data, the
// thumbnails, the final pushes and save, and the network defaults when they are not kept.
class CResetFactory : public CProcessBase {
  public:
    static constexpr const char* kWebRestoreScript = "/system/web/jetty/webapps/ROOT/temp_web2_restore.sh";
    static constexpr const char* kWebBackupScript = "/system/web/jetty/webapps/ROOT/web2_backup.sh";
    // Only the web interface's own connection asks for its data to be restored.
    static constexpr uint8_t kWebClientSource = 10;
    static constexpr uint16_t kRunningState = 255;
    static constexpr uint16_t kProgressStep = 2000;
    static constexpr int kRunningRows = 5;
    static constexpr uint16_t kDoneProgress = 10000;

    CResetFactory(uint16_t cmdId, const tagSInterface& iface, CEventCreator* creator)
        : CProcessBase(cmdId, iface, creator) {}

    void setKeepNetwork(bool keep) { m_keepNetwork = keep; }
    void setKeepUser(bool keep) { m_keepUser = keep; }
    bool getKeepNetwork() const { return m_keepNetwork; }
    bool getKeepUser() const { return m_keepUser; }

    void updateProcessInfo() override;

    // The argument vectors of the web steps, in order (the restore only for the web client).
    static std::vector<std::vector<std::string>> webCommands(bool restore, bool keepUser);

  private:
    // Stores one progress row of the reset; false when the device data are gone.
    static bool storeRow(const tagSDeviceWorkProcessInfo& row);

    bool m_keepNetwork = true;
    bool m_keepUser = true;
};
