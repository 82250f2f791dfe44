#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

// Base of every persisted parameter object: it turns itself into one JSON value and back and
// owns exactly one JSON file. Owners never write the file themselves; they queue the object on
// the save thread (notifySaveThread / SStoreParamItem), which writes it through
// CDualBackupParamStore so one of its two backups is refreshed on every save.
class IBaseStoreParam {
  public:
    IBaseStoreParam() = default;
    IBaseStoreParam(std::string saveDirPath, std::string savePath);
    virtual ~IBaseStoreParam() = default;
    IBaseStoreParam(const IBaseStoreParam&) = delete;
    IBaseStoreParam& operator=(const IBaseStoreParam&) = delete;

    // Fills the value; false when the object cannot be represented now.
    virtual bool paramToJson(nlohmann::json& value) = 0;
    // Takes values from the JSON; false when it is unusable. Values of the wrong JSON type are
    // treated as missing.
    virtual bool loadParamFromJson(const nlohmann::json& value) = 0;
    // Writes the primary file; returns its path, or an empty text on failure.
    virtual std::string saveParam();
    virtual bool loadParamFromFile(const std::string& path);
    virtual bool loadParam();

    // True when the file exists, opened and parsed. A file that fails to parse is quarantined.
    bool readParamFileToJson(const std::string& path, nlohmann::json& value);
    // Writes the value compact, keys in ascending byte order, text that is not valid UTF-8
    // replaced. The file is replaced atomically, so a crash leaves the old or the new content.
    static bool saveJsonToFile(const nlohmann::json& value, const std::string& path);
    // The compact file text of a value (the same bytes saveJsonToFile writes).
    static std::string toFileText(const nlohmann::json& value);

    std::string getStoreDir() const;
    std::string getStorePath() const;
    // Sets the primary path and the store folder (its parent).
    void setStorePath(const std::string& path);
    void removeStoreDir();
    // Queues this object alone as a deferred save.
    void notifySaveThread();

    // Moves a damaged file aside as path + UUID + ".error" and removes other copies of the same
    // damaged content from the store folder. Returns the quarantined path.
    std::string quarantineFile(const std::string& path);

    // Run-time type name of the object (for log lines).
    std::string className() const;

    bool isStoreEnabled() const { return m_bStoreEnabled.load(); }
    void setStoreEnabled(bool enabled) { m_bStoreEnabled.store(enabled); }

  protected:
    std::string m_saveDirPath;
    std::string m_savePath;

  public:
    std::atomic<bool> m_bStoreEnabled{true};
    std::recursive_mutex m_paramMutex;
};
