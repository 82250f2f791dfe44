#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Records of the operation log shared by the log manager and the history database.
namespace OrreryLog {

typedef struct __tagLogInfoItem {
    uint8_t level = 0;
    uint8_t module = 0;
    std::string descriptionCH;
    std::string descriptionEN;
    uint64_t timestamp = 0;
} SLogInfoItem;

typedef struct __tagLogQuerySettings {
    uint64_t startDateTime = 0;
    uint64_t endDateTime = 0;
    int32_t pageNum = 1;
    int32_t pageSize = 20;
    uint8_t language = 2;
    std::vector<uint8_t> levels;
    std::vector<uint8_t> modules;
    std::string customField;
    bool queryAll = false;
} SLogQuerySettings;

typedef struct __tagLogQueryRsp {
    int32_t totalCount = 0;
    int32_t totalPages = 0;
    int32_t currentPage = 0;
    std::vector<__tagLogInfoItem> items;
} SLogQueryRsp;

}  // namespace OrreryLog
