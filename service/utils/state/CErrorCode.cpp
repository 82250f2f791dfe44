#include "utils/state/CErrorCode.h"

#include "runtime/log/CLog.h"

const std::unordered_map<uint16_t, std::string> CErrorCode::VALID_EC_MAP = {
    {0, "success"},
    {1, "io_error"},
    {2, "file_check_failed"},
    {3, "file_type_unsupported"},
    {4, "firmware_program_len_mismatch"},
    {5, "device_model_mismatch"},
    {6, "firmware_pcb_version_mismatch"},
    {10, "invalid_argument"},
    {11, "function_not_supported"},
    {12, "resource_quantity_limit_exceeded"},
    {13, "device_or_resource_busy"},
    {14, "backup_version_mismatch"},
    {15, "argument_out_of_domain"},
    {16, "resource_size_limit_exceeded"},
    {51, "file_and_device_mismatch"},
    {52, "file_corrupted"},
    {53, "file_too_large"},
    {54, "permission_denied"},
    {55, "no_space_on_device"},
    {56, "no_such_file_or_directory"},
    {57, "not_a_file"},
    {58, "not_a_directory"},
    {59, "system_status_exception"},
    {255, "operation_in_progress"},
    {258, "timed_out"},
    {65535, "unknown"},
};

CErrorCode& CErrorCode::reset(EErrorCode code) {
    auto value = static_cast<uint16_t>(code);
    if (VALID_EC_MAP.count(value) == 0) {
        spdlog::error("try use invalid error code: {}", value);
        m_code = EErrorCode::unknown;
    } else {
        m_code = code;
    }
    return *this;
}

CErrorCode& CErrorCode::clear() {
    m_code = EErrorCode::success;
    m_message.clear();
    m_detail.clear();
    return *this;
}

const std::string& CErrorCode::codeText() const {
    return VALID_EC_MAP.at(static_cast<uint16_t>(m_code));
}
