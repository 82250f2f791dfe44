#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/base/CProcessBase.h"

// Kinds of files the import and export notices name.
enum EFileImportExportType : uint8_t {
    EFileImportExportType_UpgradeFile = 0,
    EFileImportExportType_ParamBackup = 4,
    EFileImportExportType_LogArchive = 10,
    EFileImportExportType_ButtonLayout = 11,
};

// The import worker: one import at a time, never while chips are upgrading.
class CImportFileNotify : public CProcessBase {
  public:
    CImportFileNotify(uint8_t kind, uint16_t cmdId, const tagSInterface& iface, CEventCreator* creator)
        : CProcessBase(cmdId, iface, creator), m_kind(kind) {}
    void setDualBackupWorkMode(uint8_t mode) { m_workMode = mode; }
    void setDualBackupBackEnable(uint8_t enable) { m_backEnable = enable; }
    uint8_t getKind() const { return m_kind; }
    void updateProcessInfo() override;

  private:
    uint8_t m_kind;
    uint8_t m_workMode = 0;
    uint8_t m_backEnable = 0;
};

// The export worker: log archives and button layouts; other kinds end with a failure status.
class CExportFileNotify : public CProcessBase {
  public:
    CExportFileNotify(uint8_t kind, uint16_t cmdId, const tagSInterface& iface, CEventCreator* creator)
        : CProcessBase(cmdId, iface, creator), m_kind(kind) {}
    uint8_t getKind() const { return m_kind; }
    void updateProcessInfo() override;

  private:
    uint8_t m_kind;
};

// Copies one parameter backup out as a ".bak" file.
class CExportBackUpFile : public CProcessBase {
  public:
    CExportBackUpFile(uint8_t kind, uint32_t index, uint16_t cmdId, const tagSInterface& iface,
                      CEventCreator* creator)
        : CProcessBase(cmdId, iface, creator), m_kind(kind), m_index(index) {}
    void updateProcessInfo() override;

  private:
    uint8_t m_kind;
    uint32_t m_index;
};

namespace fileImportExport {
// What the workers did, oldest first ("import 4", "export refused 4", ...), for the host commands
// that queue them.
std::vector<std::string> outcomes();
}  // namespace fileImportExport
